#pragma once
// The time played of a table's game. It runs only while the game is live and on screen: from
// the end of the deal until the win, and not while something holds it (an interstitial, the
// table off screen). Pure logic: the table feeds it the frame's time and says what holds it.
#include <cstdint>
#include <string>

namespace cards {

class PlayClock {
 public:
  // What can hold the clock; several may hold it at once, and it runs when none does.
  enum class Pause : std::uint8_t {
    Dealing = 1 << 0,       // the deal is still laying out the cards
    Interstitial = 1 << 1,  // an ad covers the table
    Won = 1 << 2,           // the game is over
    Hidden = 1 << 3,        // the table is not on screen
  };

  // A new game's clock: at zero, held by its deal.
  PlayClock() = default;

  void Hold(Pause why) { holds_ |= Bit(why); }
  // Holds or releases, as `held` says.
  void HoldIf(Pause why, bool held) { held ? Hold(why) : Release(why); }
  void Release(Pause why) { holds_ &= static_cast<std::uint8_t>(~Bit(why)); }
  bool Held(Pause why) const { return (holds_ & Bit(why)) != 0; }
  bool running() const { return holds_ == 0; }

  // One frame of `dt` seconds went by. A frame longer than kLongestFrame (the program was
  // stopped, the page hidden) counts as that long: the player was not playing meanwhile.
  void Advance(double dt);
  // A new deal: zero, held by the deal. A resumed game sets its seconds from the save.
  void Reset();
  void Set(double seconds);

  double seconds() const { return seconds_; }
  // Play time until the shown time next changes (its next whole second); infinity while held.
  double untilNextSecond() const;
  // A frame woken for the next second comes this much after it, so that the sum of the
  // frames' times has surely reached the whole second.
  static constexpr double kShownLate = 0.001;
  // Whole seconds as "m:ss" ("0:07", "12:30", "75:00").
  static std::string Format(double seconds);

  static constexpr double kLongestFrame = 0.25;

 private:
  static constexpr std::uint8_t Bit(Pause why) { return static_cast<std::uint8_t>(why); }
  double seconds_ = 0;
  std::uint8_t holds_ = Bit(Pause::Dealing);
};

}  // namespace cards
