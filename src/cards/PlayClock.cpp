/*
 * Adds up frame times while no hold bit is set, and turns the sum into display text and a wake-up
 * delay.
 */
#include "cards/PlayClock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace cards {

void PlayClock::Advance(double dt) {
  if (!running() || !(dt > 0)) return;
  seconds_ += std::min(dt, kLongestFrame);
}

double PlayClock::untilNextSecond() const {
  if (!running()) return std::numeric_limits<double>::infinity();
  // At 7.25 this gives 0.75; exactly on a second it gives a full 1.
  return std::floor(seconds_) + 1 - seconds_;
}

void PlayClock::Reset() {
  seconds_ = 0;
  holds_ = Bit(Pause::Dealing);
}

void PlayClock::Set(double seconds) { seconds_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0; }

std::string PlayClock::Format(double seconds) {
  // The cap prints as 99999:59, which fits the buffer below.
  const long whole =
      std::isfinite(seconds) && seconds > 0 ? static_cast<long>(std::min(seconds, 5999999.0)) : 0;
  char out[24];
  std::snprintf(out, sizeof out, "%ld:%02ld", whole / 60, whole % 60);
  return out;
}

}  // namespace cards
