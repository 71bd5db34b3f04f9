// The time played runs only while the game is live and on screen: from the deal's end, not
// in an interstitial, not off screen, not after the win; a long stall counts as one frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cards/PlayClock.h"

namespace {

using Hold = cards::PlayClock::Pause;

// One action on the clock. Advance uses only dt, while Take and Let use only why, so the unused
// field keeps its default.
struct Step {
  enum Kind { Advance, Take, Let } what;
  double dt = 0;
  Hold why = Hold::Dealing;
};

struct ClockCase {
  std::string name;
  std::vector<Step> steps;
  double seconds;
};

Step Frames(double dt) { return {Step::Advance, dt}; }
Step Holds(Hold why) { return {Step::Take, 0, why}; }
Step Lets(Hold why) { return {Step::Let, 0, why}; }

class PlayClockCases : public ::testing::TestWithParam<ClockCase> {};

// Each case starts with a new clock, which is already held for Dealing; that is why HeldByTheDeal
// counts 0 without taking a hold.
TEST_P(PlayClockCases, CountsOnlyLivePlay) {
  cards::PlayClock clock;
  for (const Step& s : GetParam().steps) {
    if (s.what == Step::Advance) clock.Advance(s.dt);
    else if (s.what == Step::Take) clock.Hold(s.why);
    else clock.Release(s.why);
  }
  // Sums such as 0.1 + 0.1 are rounded in binary, so the comparison allows for a few units in the
  // last place.
  EXPECT_DOUBLE_EQ(clock.seconds(), GetParam().seconds);
}

// In TwoHoldsBothLetGo the 0.2 passes after the interstitial lets go but while Hidden still holds,
// so only the final 0.1 counts. The case names become part of the test names, so they must be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Holds, PlayClockCases,
    ::testing::Values(
        ClockCase{"HeldByTheDeal", {Frames(0.1), Frames(0.1)}, 0},
        ClockCase{"RunsFromTheDealsEnd", {Frames(0.1), Lets(Hold::Dealing), Frames(0.1), Frames(0.1)}, 0.2},
        ClockCase{"StopsAtTheWin", {Lets(Hold::Dealing), Frames(0.2), Holds(Hold::Won), Frames(5)}, 0.2},
        ClockCase{"PausedInAnInterstitial",
                  {Lets(Hold::Dealing), Frames(0.1), Holds(Hold::Interstitial), Frames(0.2),
                   Lets(Hold::Interstitial), Frames(0.1)},
                  0.2},
        // Off screen and an interstitial at once: the clock waits for both to let go.
        ClockCase{"TwoHoldsBothLetGo",
                  {Lets(Hold::Dealing), Holds(Hold::Hidden), Holds(Hold::Interstitial),
                   Lets(Hold::Interstitial), Frames(0.2), Lets(Hold::Hidden), Frames(0.1)},
                  0.1},
        ClockCase{
            "AStallCountsAsOneFrame", {Lets(Hold::Dealing), Frames(30)}, cards::PlayClock::kLongestFrame},
        ClockCase{"TimeNeverRunsBack", {Lets(Hold::Dealing), Frames(0.2), Frames(-1)}, 0.2}),
    [](const auto& info) { return info.param.name; });

TEST(PlayClock, ASavedGameGoesOnFromItsTimeAndANewDealFromZero) {
  cards::PlayClock clock;
  // Setting the time does not lift the Dealing hold; the clock moves on only after the release,
  // from 61.5 to 61.6.
  clock.Set(61.5);
  clock.Release(Hold::Dealing);
  clock.Advance(0.1);
  EXPECT_DOUBLE_EQ(clock.seconds(), 61.6);
  // Reset clears the time and also takes the Dealing hold again, so the next deal's animation is
  // not counted.
  clock.Reset();
  EXPECT_EQ(clock.seconds(), 0);
  EXPECT_TRUE(clock.Held(Hold::Dealing));
  // A negative time is taken as 0.
  clock.Set(-3);
  EXPECT_EQ(clock.seconds(), 0);
}

TEST(PlayClock, ShowsMinutesAndSeconds) {
  // Seconds are cut off, not rounded, so 7.9 shows 0:07. Minutes do not roll over into hours: 754
  // is 12 * 60 + 34, and 4500 shows 75:00. A negative time shows as zero.
  const std::vector<std::pair<double, std::string>> cases{{0, "0:00"},    {7.9, "0:07"},   {60, "1:00"},
                                                          {754, "12:34"}, {4500, "75:00"}, {-5, "0:00"}};
  for (const auto& [seconds, shown] : cases) EXPECT_EQ(cards::PlayClock::Format(seconds), shown) << seconds;
}

}  // namespace
