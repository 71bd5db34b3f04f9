/*
 * Routes a table's restart through a run-once wrapper, whether it is handed to the ad controller
 * or called here.
 */
#include "cards/Continuation.h"

#include <memory>
#include <utility>

#include "ads/AdMob.h"

namespace cards {

std::function<void()> Once(std::function<void()> action) {
  // The flag is shared through the pointer, so copies of the returned function see one another's
  // run.
  return [action = std::move(action), done = std::make_shared<bool>(false)] {
    if (*done) return;
    *done = true;
    if (action) action();
  };
}

void RestartAfterInterstitial(const engine::Component& table, std::function<void()> restart) {
  auto continuation = Once([alive = table.ref(), restart = std::move(restart)] {
    if (!alive) return;
    if (AdMob* ads = AdMob::instance.get()) ads->LoadBanner();
    restart();
  });
  if (AdMob* ads = AdMob::instance.get()) {
    ads->DestroyBanner();
    ads->LoadInterstitial(continuation);
  } else {
    continuation();
  }
}

}  // namespace cards
