/*
 * Keeps the list of an owner's unfinished flows, so that cancelling stops them resuming and
 * destroying frees their frames.
 */
#include "platform/Flow.h"

#include <algorithm>

namespace engine {

void FlowOwner::AdoptFlow(coro::coroutine_handle<> handle, std::shared_ptr<FlowLife> life) {
  flows_.push_back({handle, std::move(life)});
}

void FlowOwner::ReleaseFlow(coro::coroutine_handle<> handle) {
  // Destroying a frame runs its promise's destructor, which calls back here while `DestroyFlows`
  // is still walking the list.
  if (destroying_) return;
  auto it = std::find_if(flows_.begin(), flows_.end(), [&](const Entry& e) { return e.handle == handle; });
  if (it != flows_.end()) flows_.erase(it);
}

void FlowOwner::CancelFlows() {
  cancelled_ = true;
  for (auto& e : flows_) e.life->alive = false;
}

void FlowOwner::DestroyFlows() {
  CancelFlows();
  destroying_ = true;
  auto flows = std::move(flows_);
  flows_.clear();
  for (auto& e : flows) e.handle.destroy();
  destroying_ = false;
}

}  // namespace engine
