// A whole run from launch through the real scenes, by finger only: swipe to Pyramid, play,
// hard, a few moves, home through the interstitial; then Klondike easy, a restart, home.
#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "ads/AdMob.h"
#include "platform/ui/PageView.h"

namespace {

using engine::AdEventKind;

class NavigationRun : public ::testing::Test {
 protected:
  void SetUp() override {
    Global::Reset();
    game.platform.SetAds(&sdk);
    game.platform.SetRuntime(engine::RuntimePlatform::Android);
  }
  void Tap(const char* target) {
    engine::GameObject* o = game.world.Find(target);
    ASSERT_NE(o, nullptr) << target << " is not shown on " << game.world.scenePath();
    ASSERT_TRUE(game.TapOn(*o)) << target << " cannot be reached";
  }
  // The state a dump shows at a stop: the scene, Global and the sounds since the last stop.
  void Stop(const std::string& scene, const char* chosen, Global::eMode mode,
            std::vector<std::string> sounds) {
    EXPECT_EQ(game.world.scenePath(), scene);
    EXPECT_EQ(Global::Game().value_or("(none)"), chosen ? chosen : "(none)") << scene;
    EXPECT_EQ(Global::Mode(), mode) << scene;
    const std::vector<std::string> heard(game.platform.sounds.begin() + static_cast<long>(heard_),
                                         game.platform.sounds.end());
    if (!sounds.empty()) { EXPECT_EQ(heard, sounds) << scene; }
    heard_ = game.platform.sounds.size();
  }
  int Heard(const std::string& clip) { return shelltest::Count(game.platform.sounds, clip); }

  engine::ScriptedAdSdk sdk;
  engine::HeadlessGame game{{1080, 1920, 420}};
  std::size_t heard_ = 0;
};

TEST_F(NavigationRun, FromLaunchToBothTablesAndBack) {
  using Mode = Global::eMode;
  ASSERT_TRUE(game.Load("Scenes/Home"));
  game.Run(0.5);
  Stop("Scenes/Home", nullptr, Mode::EASY, {});
  EXPECT_EQ(sdk.liveBanners(), 0u) << "no banner on the home screen";

  // Swipe to Pyramid on the picture, and play.
  shelltest::Swipe(game, shelltest::Steps(0, -150, 10), 90);
  game.Run(0.5);
  ASSERT_EQ(game.world.FindObjectOfType<engine::PageView>()->currentPage, 1);
  Tap("PyramidPage/PlayButton");
  game.Run(0.5);
  Stop("Scenes/Pyramid/Select", "Pyramid", Mode::EASY, {"button"});
  EXPECT_EQ(sdk.liveBanners(), 1u);

  Tap("HardButton");
  game.Run(3);
  const int turnsBefore = Heard("cardTurn");
  Stop("Scenes/Pyramid/Game", "Pyramid", Mode::HARD, {});
  for (int i = 0; i < 3; ++i) {
    Tap("Deck/TurnButton");
    game.Run(0.5);
  }
  EXPECT_GT(Heard("cardTurn") + Heard("cardMove"), turnsBefore) << "the stock turned";
  Stop("Scenes/Pyramid/Game", "Pyramid", Mode::HARD, {});

  // Home through the interstitial: nothing happens until the ad is over.
  Tap("HomeLeftButton");
  ASSERT_EQ(sdk.interstitials.size(), 1u);
  game.Run(1);
  EXPECT_EQ(game.world.scenePath(), "Scenes/Pyramid/Game");
  sdk.Raise(sdk.interstitials.back(), AdEventKind::Loaded);
  game.Frame();
  EXPECT_EQ(sdk.interstitials.back()->shows, 1);
  sdk.Raise(sdk.interstitials.back(), AdEventKind::Closed);
  game.Run(0.5);
  Stop("Scenes/Home", "Pyramid", Mode::HARD, {"button"});
  EXPECT_EQ(sdk.liveBanners(), 0u);
  EXPECT_EQ(game.world.FindObjectOfType<engine::PageView>()->currentPage, 0)
      << "home starts on the first game";

  // Klondike easy, a stock turn, a restart through its interstitial, then home.
  Tap("KlondikePage/PlayButton");
  game.Run(0.5);
  Stop("Scenes/Klondike/Select", "Klondike", Mode::HARD, {"button"});
  Tap("EasyButton");
  game.Run(3);
  Stop("Scenes/Klondike/Game", "Klondike", Mode::EASY, {});
  Tap("Deck/PileButton");
  game.Run(0.5);
  EXPECT_EQ(game.platform.sounds.back(), "cardTurn");
  Tap("RestartBottomButton");
  sdk.Raise(sdk.interstitials.back(), AdEventKind::FailedToLoad, "no fill");
  game.Run(3);
  Stop("Scenes/Klondike/Game", "Klondike", Mode::EASY, {});
  Tap("HomeLeftButton");
  ASSERT_EQ(sdk.interstitials.size(), 3u);
  sdk.Raise(sdk.interstitials.back(), AdEventKind::Closed);
  game.Run(0.5);
  Stop("Scenes/Home", "Klondike", Mode::EASY, {});
  EXPECT_EQ(sdk.liveBanners(), 0u);

  // The shared objects stayed one each the whole way.
  int audios = 0, ads = 0;
  game.world.ForEachObject([&](engine::GameObject& o) {
    audios += o.name() == "Audio";
    ads += o.name() == "AdMob";
  });
  EXPECT_EQ(audios, 1);
  EXPECT_EQ(ads, 1);
  // Only the ad network and the house-ad panel (which has no HTTP client here) speak.
  for (const auto& line : game.platform.log)
    EXPECT_TRUE(line.starts_with("AdMob ") || line.starts_with("House ads: "))
        << "unexpected log line: " << line;
}

}  // namespace
