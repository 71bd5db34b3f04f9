/*
 * Turns drags and direct page changes into a content position on a whole page. Drag events are
 * forwarded to the ScrollRect, which moves the content, while the content's world x is sampled
 * around them. The end of a drag picks the page from those samples, and Refresh tells the
 * listeners before moving the content, with a tween or at once.
 */
#include "platform/ui/PageView.h"

#include <algorithm>
#include <cmath>

#include "platform/Registry.h"
#include "platform/World.h"
#include "platform/ui/ScrollRect.h"

namespace engine {
namespace {

struct EaseName {
  const char* name;
  Ease ease;
};
constexpr EaseName kEases[] = {{"outQuad", Ease::OutQuad},   {"linear", Ease::Linear},
                               {"inQuad", Ease::InQuad},     {"inOutQuad", Ease::InOutQuad},
                               {"outCubic", Ease::OutCubic}, {"outBack", Ease::OutBack}};

}  // namespace

void PageView::SceneFields(Fields& f) {
  f.Field("currentPage", currentPage);
  f.Field("lastPage", lastPage);
  f.Field("pageWidth", pageWidth);
  f.Field("scrollableDistance", scrollableDistance);
  f.Field("glideDuration", glideDuration);
  std::string ease = "outCubic";
  // A glideEase missing from the table goes out as outCubic. An unknown name coming back leaves
  // glideEase unchanged and is kept for Awake to log.
  for (const auto& e : kEases)
    if (e.ease == glideEase) ease = e.name;
  f.Field("glideEase", ease);
  bool known = false;
  for (const auto& e : kEases)
    if (ease == e.name) {
      glideEase = e.ease;
      known = true;
    }
  if (!known) badEase_ = ease;
}

void PageView::Awake() {
  auto& log = world().platform();
  if (!badEase_.empty()) {
    log.Log("PageView " + gameObject().Path() + ": unknown glideEase '" + badEase_ + "', using outCubic");
    badEase_.clear();
  }
  if (!scrollRect()) log.Log("PageView " + gameObject().Path() + ": needs a ScrollRect on its object");
  // Fractions are dropped, so a view 320.7 wide gets pages of 320.
  if (pageWidth <= 0) pageWidth = std::trunc(gameObject().RectSize().x);
}

void PageView::Dump(StateDump& d) {
  auto& f = d.Entry("pageViews", gameObject().name());
  f.Value("currentPage", currentPage);
  f.Value("lastPage", lastPage);
  f.Value("pageWidth", pageWidth);
  f.Value("gliding", isGliding());
  if (const GameObject* c = Content()) f.Value("contentX", c->rect()->anchoredPosition.x);
}

ScrollRect* PageView::scrollRect() const { return gameObject().GetComponent<ScrollRect>(); }

GameObject* PageView::Content() const {
  const ScrollRect* scroll = scrollRect();
  GameObject* c = scroll ? scroll->content.get() : nullptr;
  return c && c->rect() ? c : nullptr;
}

float PageView::ContentWorldX() const {
  const GameObject* c = Content();
  return c ? c->position().x : 0;
}

void PageView::Refresh(bool animated) {
  // A page written out of range by a caller still lands on a real page.
  currentPage = std::clamp(currentPage, 0, std::max(0, lastPage));
  // Fixed here so that every listener and the move below use the same page, even if a listener
  // writes currentPage.
  const int page = currentPage;
  // A listener may destroy this component, so the reference is tested after each call before any
  // member is touched again. The loop runs over a copy, so listeners may also add others.
  const ObjectRef self = ref();
  for (auto listeners = listeners_; auto& l : listeners) {
    l(page);
    if (!self) return;
  }
  // Killed after the listeners have run, so a glide started by a nested Refresh is replaced too.
  glide_.Kill();
  GameObject* c = Content();
  if (!c) return;
  if (ScrollRect* scroll = scrollRect()) scroll->StopMovement();
  const float to = PagePosition(page);
  if (animated && glideDuration > 0) {
    glide_ = world().tweens().AnchorX(*c, to, glideDuration);
    glide_.SetEase(glideEase);
  } else {
    c->rect()->anchoredPosition.x = to;
  }
}

void PageView::OnBeginDrag(const PointerEvent& e) {
  // A new drag takes the content from the glide where it is.
  glide_.Kill();
  ScrollRect* scroll = scrollRect();
  if (!scroll || !Content()) return;
  scroll->OnBeginDrag(e);
  dragging_ = true;
  // Both samples start equal, so a release without any drag event does not measure against an
  // earlier drag.
  previousX_ = lastX_ = ContentWorldX();
}

void PageView::OnDrag(const PointerEvent& e) {
  ScrollRect* scroll = scrollRect();
  if (!dragging_ || !scroll) return;
  // Let the content follow this event first, whichever component hears it first.
  scroll->OnDrag(e);
  previousX_ = lastX_;
  lastX_ = ContentWorldX();
}

void PageView::OnEndDrag(const PointerEvent& e) {
  if (!dragging_) return;
  dragging_ = false;
  ScrollRect* scroll = scrollRect();
  const GameObject* c = Content();
  if (!scroll || !c) return;
  scroll->OnEndDrag(e);
  // Ends any movement left over from the drag, which would otherwise pull against the glide.
  scroll->StopMovement();

  // Positive when the content lies left of its page, towards the next one. With pageWidth 100 on
  // page 1, an x of -160 gives 60, at least half a page, so page 2 is chosen.
  const float d = -(c->rect()->anchoredPosition.x + pageWidth * static_cast<float>(currentPage));
  const auto step = [&](float toward) {
    if (toward >= 0 && currentPage < lastPage) ++currentPage;
    else if (toward < 0 && currentPage >= 1) --currentPage;
  };
  if (std::abs(d) >= pageWidth / 2) {
    step(d);
  } else {
    // Uses previousX_ because lastX_ was already taken after the latest drag moved the content.
    // From 5 to 2 gives 3, which passes a scrollableDistance of 2 and steps forward.
    const float v = previousX_ - ContentWorldX();
    if (std::abs(v) >= scrollableDistance) step(v);
  }
  // Runs even when the page stays the same, to bring the content back; listeners are then called
  // with the unchanged page.
  Refresh(true);
}

namespace {
const RegisterComponent<PageView> registerPageView;
}

}  // namespace engine
