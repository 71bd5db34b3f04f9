// The application face of the platform: the running game's screen and services, links,
// randomness and identifiers.
#include <gtest/gtest.h>

#include <set>

#include "platform/headless/HeadlessGame.h"

using engine::Application;

TEST(Application, FollowsTheGameThatIsStillRunning) {
  {
    engine::HeadlessGame outer({1080, 1920, 420});
    {
      engine::HeadlessGame inner({1536, 2048, 320});
      EXPECT_EQ(Application::screen().width, 1536);
    }
    ASSERT_TRUE(Application::HasCurrent());
    EXPECT_EQ(Application::screen().width, 1080);  // not the finished game's freed platform
    Application::Log("still here");
    EXPECT_EQ(outer.platform.log.back(), "still here");
  }
  EXPECT_FALSE(Application::HasCurrent());
}

TEST(Application, OpensOnlyWebLinks) {
  engine::HeadlessGame game;
  struct Case {
    const char* url;
    bool opens;
  };
  for (const Case c :
       {Case{"https://example.com/app?id=1", true}, Case{"HTTP://example.com", true}, Case{"http://", false},
        Case{"https:///path", false}, Case{"javascript:alert(1)", false}, Case{"file:///etc/passwd", false},
        Case{"market://details?id=x", false}, Case{"https://example.com/a b", false},
        Case{"https://exa\"mple.com", false}, Case{"", false}}) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(Application::OpenURL(c.url), c.opens);
  }
  EXPECT_EQ(game.platform.openedUrls,
            (std::vector<std::string>{"https://example.com/app?id=1", "HTTP://example.com"}));
  EXPECT_EQ(game.platform.log.size(), 8u);  // each refusal is logged
}

TEST(Application, SeededDrawsRepeatAndStayBelowN) {
  engine::HeadlessGame game;
  auto draws = [] {
    auto random = Application::NewRandom();
    std::vector<int> out;
    for (int i = 0; i < 200; ++i) out.push_back(random->Range(52 - i % 52));
    return out;
  };
  Application::SetSeed(3);
  const auto first = draws();
  Application::SetSeed(3);
  EXPECT_EQ(draws(), first);
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_GE(first[i], 0);
    EXPECT_LT(first[i], 52 - static_cast<int>(i) % 52);
  }
  // Uniform: every value below n comes up about equally often.
  Application::SetSeed(5);
  auto random = Application::NewRandom();
  std::vector<int> counts(52);
  for (int i = 0; i < 52000; ++i) ++counts[random->Range(52)];
  for (int value = 0; value < 52; ++value) {
    EXPECT_GT(counts[value], 850) << value;
    EXPECT_LT(counts[value], 1150) << value;
  }
  Application::ClearSeed();
  EXPECT_EQ(Application::NewRandom()->Range(1), 0);
  EXPECT_EQ(Application::NewRandom()->Range(0), 0);
}

TEST(Application, GuidsAreDistinct) {
  std::set<engine::Guid> seen;
  for (int i = 0; i < 1000; ++i) seen.insert(Application::NewGuid());
  EXPECT_EQ(seen.size(), 1000u);
}

// A long session (a window left open for days, a page played all evening) records every
// sound and log line for the state dump: the record keeps the latest ones and its memory
// stays bounded, on every backend alike.
TEST(Application, TheRecordOfSoundsAndLogLinesKeepsTheLatestOnes) {
  constexpr std::size_t kKeep = engine::Platform::kKeep;
  engine::HeadlessGame game;
  auto clip = std::make_shared<engine::ClipData>();
  const std::size_t total = 3 * kKeep + 17;
  for (std::size_t i = 0; i < total; ++i) {
    clip->name = "clip" + std::to_string(i);
    game.platform.PlayOneShot(clip);
    Application::Log("line " + std::to_string(i));
    ASSERT_LE(game.platform.sounds.size(), kKeep + kKeep / 4) << "after " << i + 1;
    ASSERT_LE(game.platform.log.size(), kKeep + kKeep / 4) << "after " << i + 1;
  }
  ASSERT_GE(game.platform.sounds.size(), kKeep);
  ASSERT_GE(game.platform.log.size(), kKeep);
  // The latest lines, in order, none lost between them.
  for (std::size_t back = 1; back <= kKeep; ++back) {
    ASSERT_EQ(game.platform.sounds[game.platform.sounds.size() - back],
              "clip" + std::to_string(total - back));
    ASSERT_EQ(game.platform.log[game.platform.log.size() - back], "line " + std::to_string(total - back));
  }
}
