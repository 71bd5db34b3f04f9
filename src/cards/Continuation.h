#pragma once
// What runs once the ad controller is done with an interstitial. The controller may report
// one interstitial's end more than once (the player leaves the app from it, then closes it),
// so what it runs must happen only the first time.
#include <functional>

#include "platform/Object.h"

namespace cards {

// `action` behind a guard: the first call of the result, or of any copy of it, runs it; no
// later call does, nor one made while it runs.
std::function<void()> Once(std::function<void()> action);

// A table's restart press, after its button has sounded: the banner goes and an interstitial
// is asked for; when the ad controller is done with it, the banner comes back and `restart`
// runs, once, and only while `table` is still there. Without an ad controller the restart
// runs at once.
void RestartAfterInterstitial(const engine::Component& table, std::function<void()> restart);

}  // namespace cards
