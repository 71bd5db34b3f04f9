#pragma once
// A paging scroll view: sits beside a ScrollRect whose content holds one page per
// `pageWidth`, and snaps the content to whole pages. Page n lies at the content's anchored
// x of −n × pageWidth.
//
// The swipe rule, when a drag ends: if the content lies at least half a page away from
// the current page, the page moves one step that way; otherwise, if the last drag step
// (the content's world x at the drag event before the last, minus its x now) is at least
// `scrollableDistance`, it moves one step that way (a flick); otherwise it stays. The page
// never leaves 0..lastPage. Then the view refreshes with its glide.
#include <functional>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/Pointer.h"
#include "platform/Tween.h"

namespace engine {

class ScrollRect;

class PageView : public ComponentOf<PageView>,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
 public:
  static constexpr const char* kTypeName = "PageView";

  int currentPage = 0;  // written directly by its owner too; no event then
  int lastPage = 0;
  float pageWidth = 0;           // world units; 0 takes the view's own width
  float scrollableDistance = 2;  // the smallest last drag step, in world units, that flicks
  float glideDuration = 0.3f;    // seconds
  Ease glideEase = Ease::OutCubic;

  void Awake() override;
  void SceneFields(Fields& f) override;
  void Dump(StateDump& d) override;

  // Called with the current page whenever the view refreshes.
  void AddPageChangedListener(std::function<void(int)> listener) {
    listeners_.push_back(std::move(listener));
  }
  // Raises the page-changed event at once, then moves the content to the current page:
  // gliding, or at once.
  void Refresh(bool animated);
  bool isGliding() const { return glide_.IsActive(); }
  // Stops a running glide where the content is.
  void StopGlide() { glide_.Kill(); }
  // The content's anchored x for a page.
  float PagePosition(int page) const { return -static_cast<float>(page) * pageWidth; }
  ScrollRect* scrollRect() const;

  void OnBeginDrag(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnEndDrag(const PointerEvent& e) override;

 private:
  GameObject* Content() const;
  float ContentWorldX() const;

  std::vector<std::function<void(int)>> listeners_;
  Tween glide_;
  bool dragging_ = false;
  float previousX_ = 0, lastX_ = 0;  // the content's world x at the last two drag events
  std::string badEase_;
};

}  // namespace engine
