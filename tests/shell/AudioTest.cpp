// Audio: the one shared sound-effect player, and the one-shots it plays.
#include <gtest/gtest.h>

#include "platform/headless/HeadlessGame.h"
#include "shell/Audio.h"

namespace {

using nlohmann::json;

// A scene with an Audio object; `button` lets a later scene's duplicate be told apart.
json AudioScene(const std::string& marker, const std::string& button = "button") {
  // nlohmann reads a braced list of pairs that each start with a string as an object, and other
  // lists as arrays, so the brace depth matters here. Two positions are relied on below: the Audio
  // object is objects[0], and its AudioSource is components[0].
  return {{"objects",
           {{{"name", "Audio"},
             {"components",
              {{{"type", "AudioSource"}},
               {{"type", "Audio"},
                {"button", button},
                {"cardMove", "cardMove"},
                {"cardTurn", "cardTurn"},
                {"error", "error"},
                {"gameClear", "gameClear"}}}}},
            {{"name", marker}}}}};
}

std::size_t CountAudios(engine::World& world) { return world.FindObjectsOfType<Audio>().size(); }

}  // namespace

TEST(Audio, FirstOneBecomesTheInstanceAndOutlivesSceneLoads) {
  engine::HeadlessGame game;
  game.scenes.AddScene("Scenes/AudioA", AudioScene("MarkerA"));
  game.scenes.AddScene("Scenes/AudioB", AudioScene("MarkerB", "error"));
  // Nothing is loaded yet, so the static reference must be empty even if an earlier test in the
  // same run had an Audio.
  EXPECT_EQ(Audio::instance.get(), nullptr);

  ASSERT_TRUE(game.Load("Scenes/AudioA"));
  Audio* first = Audio::instance.get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->audioSource, first->gameObject().GetComponent<engine::AudioSource>());

  ASSERT_TRUE(game.Load("Scenes/AudioB"));
  EXPECT_EQ(game.world.Find("MarkerA"), nullptr);  // the rest of the old scene is gone
  EXPECT_NE(game.world.Find("MarkerB"), nullptr);
  EXPECT_EQ(Audio::instance.get(), first);
  EXPECT_EQ(CountAudios(game.world), 1u);  // the duplicate removed itself at once
  // The duplicate's whole object has to go, not just its Audio component, or a second object named
  // "Audio" could be found here.
  EXPECT_EQ(game.world.Find("Audio"), &first->gameObject());

  game.Run(0.1);
  first->playButtonSound();
  // The second scene's Audio maps its button to the clip "error", so hearing "button" proves that
  // the surviving object kept its own fields.
  EXPECT_EQ(game.platform.sounds, std::vector<std::string>{"button"});  // still the first one's clip
}

TEST(Audio, DuplicateInTheSameSceneRemovesItself) {
  engine::HeadlessGame game;
  json scene = AudioScene("Marker");
  // The borrowed Audio object is appended behind Audio and Marker, so the scene lists two equal
  // Audio objects and the copy comes last.
  scene["objects"].push_back(AudioScene("Unused")["objects"][0]);
  game.scenes.AddScene("Scenes/AudioTwice", scene);
  ASSERT_TRUE(game.Load("Scenes/AudioTwice"));
  EXPECT_EQ(CountAudios(game.world), 1u);
  // The survivor is the first root, which is the object listed first; the appended copy is the one
  // that gave way.
  EXPECT_EQ(game.world.roots().front(), &Audio::instance->gameObject());
}

TEST(Audio, EachMethodPlaysItsClip) {
  engine::HeadlessGame game;
  game.scenes.AddScene("Scenes/AudioClips", AudioScene("Marker"));
  ASSERT_TRUE(game.Load("Scenes/AudioClips"));
  // Pointers to members let one loop call each play method on the instance and compare it with the
  // one clip it should start.
  const std::vector<std::pair<void (Audio::*)(), std::string>> cases = {
      {&Audio::playButtonSound, "button"},
      {&Audio::playCardMoveSound, "cardMove"},
      {&Audio::playCardTurnSound, "cardTurn"},
      {&Audio::playErrorSound, "error"},
      {&Audio::playGameClearSound, "gameClear"}};
  for (const auto& [method, clip] : cases) {
    // Emptying the list first makes the comparison below cover this call alone.
    game.platform.sounds.clear();
    (Audio::instance.get()->*method)();
    EXPECT_EQ(game.platform.sounds, std::vector<std::string>{clip});
  }
}

TEST(Audio, TwoOneShotsInOneFrameBothPlay) {
  engine::HeadlessGame game;
  game.scenes.AddScene("Scenes/AudioOverlap", AudioScene("Marker"));
  ASSERT_TRUE(game.Load("Scenes/AudioOverlap"));
  game.Frame();
  Sound()->playCardMoveSound();
  Sound()->playCardMoveSound();
  Sound()->playCardTurnSound();
  game.Frame();
  // Equal clips are not merged and the order of the calls is kept: two cardMove calls give two
  // entries, and cardTurn follows.
  EXPECT_EQ(game.platform.sounds, (std::vector<std::string>{"cardMove", "cardMove", "cardTurn"}));
}

TEST(Audio, WithoutAnAudioSourceItLogsAndStaysSilent) {
  engine::HeadlessGame game;
  json scene = AudioScene("Marker");
  // Index 0 is the AudioSource in AudioScene's list, so the Audio component stays and finds no
  // source beside it.
  scene["objects"][0]["components"].erase(0);
  game.scenes.AddScene("Scenes/AudioMute", scene);
  ASSERT_TRUE(game.Load("Scenes/AudioMute"));
  ASSERT_NE(Sound(), nullptr);
  Sound()->playButtonSound();
  EXPECT_TRUE(game.platform.sounds.empty());
  // Loading and pressing together must leave exactly one line, so the missing source is not
  // reported twice.
  ASSERT_EQ(game.platform.log.size(), 1u);
  EXPECT_NE(game.platform.log[0].find("no AudioSource on Audio"), std::string::npos);
}

TEST(Audio, InstanceIsEmptyOnceItsGameIsGone) {
  {
    // The inner block ends the game's life before the last checks, which then run with no world at
    // all.
    engine::HeadlessGame game;
    game.scenes.AddScene("Scenes/AudioGone", AudioScene("Marker"));
    ASSERT_TRUE(game.Load("Scenes/AudioGone"));
    ASSERT_TRUE(Audio::instance);
  }
  EXPECT_FALSE(Audio::instance);
  EXPECT_EQ(Sound(), nullptr);
}
