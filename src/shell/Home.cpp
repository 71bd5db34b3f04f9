/*
 * Runs a paged carousel whose current page lives in the PageView, while this component eases the
 * content after a button or arrow key press. Start finds the scene's objects by name, logs what is
 * absent and carries on, so later code checks each reference before use. A press moves the page
 * number and redraws dots and arrows at once, then Update moves the content there over several
 * frames. isPress is shared by scrolling and playing, so neither can begin while the other is
 * being handled.
 */
#include "shell/Home.h"

#include <cmath>

#include "ads/AdMob.h"
#include "platform/Registry.h"
#include "platform/World.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/PageView.h"
#include "platform/ui/ScrollRect.h"
#include "shell/Audio.h"
#include "shell/Global.h"
#include "shell/Keeper.h"

using engine::CompRef;
using engine::GameObject;
using engine::ObjectRef;

void Home::SceneFields(engine::Fields& f) {
  f.Field("pageView", pageView);
  f.Field("indicators", indicators);
}

void Home::Dump(engine::StateDump& d) {
  auto& f = d.Member("home");
  f.Field("isPress", isPress);
  f.Field("isScroll", isScroll);
  f.Field("scrollMode", scrollMode);
  f.Field("scrollDistance", scrollDistance);
  f.Field("scrollFrom", scrollFrom);
  f.Field("scrollTo", scrollTo);
  f.Value("page", CurrentPage());
  f.Value("pages", pages());
  f.Value("normalizedPosition", scrollRect ? scrollRect->horizontalNormalizedPosition() : 0.0f);
}

// The normalized position runs from 0 to 1 across the gaps between pages, one fewer than the
// pages: 3 pages give 0.5, 4 give 0.33333. The guard also keeps a single page from dividing by
// zero.
float Home::ScrollDistanceFor(int pages) {
  if (pages < 2) return 0;
  const double fraction = 1.0 / (pages - 1);
  return static_cast<float>(std::nearbyint(fraction * 100000.0) / 100000.0);
}

// Looked up afresh on each call; null when pageView is unset or its object has no PageView, so
// callers must check.
engine::PageView* Home::control() const {
  return pageView ? pageView->GetComponent<engine::PageView>() : nullptr;
}

int Home::CurrentPage() const {
  const engine::PageView* view = control();
  return view ? view->currentPage : 0;
}

void Home::Start() {
  engine::Platform& platform = world().platform();
  auto complain = [&](const std::string& what) { platform.Log("Home: " + what); };

  // Fitted before anything below reads a RectSize.
  fit_.Refit(world());
  isPress = false;
  isScroll = false;

  // A game whose table holds a kept game, in either difficulty, says so on its page.
  for (const std::string& game : Global::games())
    if (GameObject* play = world().Find(game + "Page/PlayButton");
        GameObject* mark = play ? play->FindChild("Continue") : nullptr)
      mark->SetActive(shell::Keeper::LoadGame(game, Global::eMode::EASY).has_value() ||
                      shell::Keeper::LoadGame(game, Global::eMode::HARD).has_value());

  GameObject* view = world().Find("ScrollView");
  scrollView = view;
  scrollRect = view ? CompRef<engine::ScrollRect>(view->GetComponent<engine::ScrollRect>()) : nullptr;
  if (!scrollRect) complain("no \"ScrollView\" with a ScrollRect");

  // Taken here because the local `pages` declared further down hides the method of that name.
  const int count = pages();
  if (count == 0) complain("no indicators set: the carousel has no pages");
  scrollDistance = ScrollDistanceFor(count);

  scrollLeftButton = world().Find("ScrollLeftButton");
  // The carousel starts on page 0, which has nothing to its left.
  if (scrollLeftButton) scrollLeftButton->SetActive(false);
  else complain("no \"ScrollLeftButton\"");
  scrollRightButton = world().Find("ScrollRightButton");
  if (!scrollRightButton) complain("no \"ScrollRightButton\"");

  engine::PageView* pages = control();
  if (pages) {
    pages->currentPage = 0;
    // Without indicators the last page is 0 rather than -1.
    pages->lastPage = count > 0 ? count - 1 : 0;
    // Truncated just as in FitPages, which compares the two widths; a fraction kept here would
    // look like a change there.
    if (view) pages->pageWidth = std::trunc(view->RectSize().x);
    pages->scrollableDistance = 2;
    // The listener holds a checked reference instead of a bare `this`, so a page change reported
    // after this component is gone does nothing.
    pages->AddPageChangedListener([self = CompRef<Home>(this)](int) {
      if (self) self->OnPageChanged();
    });
  } else {
    complain("pageView has no PageView");
  }

  GameObject* pager = world().Find("Pager");
  GameObject* item = world().LoadTemplate("PagerItem");
  if (!pager || !pager->rect()) complain("no \"Pager\" UI element");
  if (!item) complain("no \"PagerItem\" template");
  if (pager && pager->rect() && item && count > 0) {
    auto* layout = pager->GetComponent<engine::HorizontalLayoutGroup>();
    const float w = item->RectSize().x;
    const float s = layout ? layout->spacing : 0.0f;
    // Wide enough for all dots and the gaps between them: 3 dots of 20 with spacing 10 need 2 × 10
    // + 3 × 20 = 80.
    pager->rect()->sizeDelta.x = s * static_cast<float>(count - 1) + w * static_cast<float>(count);
    for (int i = 0; i < count; ++i) {
      GameObject* dot = world().Instantiate(*item, pager->position(), pager);
      dot->SetName("PagerItem" + std::to_string(i));
      // Stored even when the dot has no Image, so that an index in this list stays the page
      // number; OnPageChanged skips the empty ones.
      pagerItemImage.emplace_back(dot->GetComponent<engine::Image>());
    }
    if (layout) layout->Layout();
  }

  // No refresh from inside, since the PageView is refreshed right after, once the widths are
  // final.
  FitPages(false);
  if (pages) pages->Refresh(true);
}

// Redraws everything that depends on the current page. It is reached both from the PageView's
// listener and straight from a button scroll, and sets each item outright from the page number, so
// running twice for one page does no harm.
void Home::OnPageChanged() {
  const engine::PageView* view = control();
  const int page = CurrentPage();
  const int last = view ? view->lastPage : 0;
  // Bounded by the indicators as well as by lastPage, because indicators is indexed without a
  // further check.
  for (int i = 0; i < pages() && i <= last; ++i) {
    if (GameObject* picture = indicators[i].get()) {
      const engine::Vec3 scale = i == page ? engine::Vec3{1, 1, 1} : engine::Vec3{0.8f, 0.8f, 1};
      world().tweens().Scale(*picture, scale, 0.25f);
    }
    if (i < static_cast<int>(pagerItemImage.size()))
      if (engine::Image* dot = pagerItemImage[i].get())
        dot->color = i == page ? pagerItemFocusColor : pagerItemBlurColor;
  }
  if (scrollLeftButton) scrollLeftButton->SetActive(page != 0);
  if (scrollRightButton) scrollRightButton->SetActive(page != last);
}

bool Home::OnKey(const engine::KeyEvent& e) {
  // Returning false leaves the key unhandled; with Ctrl held the arrows are not taken.
  if (e.ctrl || (e.key != "Left" && e.key != "Right")) return false;
  const bool left = e.key == "Left";
  // There is no page past the first or the last: the arrow's button is hidden there.
  const engine::GameObject* button = (left ? scrollLeftButton : scrollRightButton).get();
  if (!button || !button->activeInHierarchy()) return true;
  if (left) OnPressScrollLeftButton();
  else OnPressScrollRightButton();
  return true;
}

void Home::OnPressScrollLeftButton() {
  scrollMode = "left";
  OnPressScrollButton();
}

void Home::OnPressScrollRightButton() {
  scrollMode = "right";
  OnPressScrollButton();
}

// Shared by both arrows, with scrollMode set by the caller. The page number is not clamped here:
// the caller must have a page on that side, which OnPageChanged signals by hiding the arrow at
// either end.
void Home::OnPressScrollButton() {
  if (isPress) return;
  engine::PageView* view = control();
  if (!view || !scrollRect) return;
  isPress = true;
  if (Audio* audio = Sound()) audio->playButtonSound();
  // A swipe's glide still under way would pull against the button scroll: the button
  // scroll takes over from where the content is and ends on the next page.
  const bool gliding = view->isGliding();
  view->StopGlide();
  scrollFrom = scrollRect->horizontalNormalizedPosition();
  if (scrollMode == "left") {
    scrollTo = scrollFrom - scrollDistance;
    view->currentPage -= 1;
  } else if (scrollMode == "right") {
    scrollTo = scrollFrom + scrollDistance;
    view->currentPage += 1;
  }
  // Mid-glide the content is between pages, so one distance from there would miss. With 3 pages, a
  // press to the right at 0.3 while the current page is 1 aims at 2 × 0.5 = 1.0, not 0.8.
  if (gliding) scrollTo = static_cast<float>(view->currentPage) * scrollDistance;
  OnPageChanged();
  isScroll = true;
}

// Runs while fit_ is being constructed, so it only builds path names. Global::games() fits here
// because it needs no running platform.
cards::FingerTargets Home::Targets() {
  std::vector<std::string> paths{"MainCanvas/StatsButton",
                                 "MainCanvas/SoundButton",
                                 "MainCanvas/ScrollLeftButton",
                                 "MainCanvas/ScrollRightButton",
                                 "MainCanvas/WinnableButton",
                                 "MainCanvas/HouseAdPanel",
                                 "MainCanvas/StatsPanel/Panel/StatsCloseButton"};
  for (const std::string& game : Global::games())
    paths.push_back("MainCanvas/ScrollView/Content/" + game + "Page/PlayButton");
  return cards::FingerTargets(std::move(paths));
}

// Does nothing until the view has a positive width, and stops early when the view and every page
// already have the right one, so repeated calls cost no new layout.
void Home::FitPages(bool refresh) {
  engine::PageView* view = control();
  GameObject* frame = scrollView.get();
  if (!view || !frame) return;
  const float width = std::trunc(frame->RectSize().x);
  GameObject* content = frame->FindChild("Content");
  if (width <= 0 || !content || !content->rect()) return;
  int count = 0;
  bool changed = width != view->pageWidth;
  for (GameObject* page : content->children())
    if (engine::RectTransform* r = page->rect()) {
      // Compared before the assignment below, which would otherwise hide the difference.
      changed = changed || r->sizeDelta.x != width;
      r->sizeDelta.x = width;
      ++count;
    }
  if (!changed) return;
  // Counts only children with a rect, the ones just resized: 3 pages of 1024 make 3072. The row is
  // laid out after this, when page and content widths agree.
  content->rect()->sizeDelta.x = width * static_cast<float>(count);
  if (auto* row = content->GetComponent<engine::HorizontalLayoutGroup>()) row->Layout();
  view->pageWidth = width;
  // A button scroll eases the normalized position, which a wider page leaves right.
  if (refresh && !isScroll) view->Refresh(false);
}

void Home::Update() {
  // Comes before the isScroll test so that the fit is also kept while nothing scrolls.
  if (fit_.Refit(world())) FitPages(true);
  if (!isScroll) return;
  if (!scrollRect) {
    isScroll = isPress = false;
    return;
  }
  // The player's finger wins: a drag that starts during a button scroll takes the content.
  if (scrollRect->isDragging()) {
    isScroll = isPress = false;
    return;
  }
  const float x = scrollRect->horizontalNormalizedPosition();
  // Both branches move a fifth of the remaining way towards scrollTo; the left one merely swaps
  // the operands and divides by -5. A distance of 0.5 goes 0.1, then 0.08, then 0.064, so the step
  // count depends on frames, not on time.
  if (scrollMode == "left") scrollRect->SetHorizontalNormalizedPosition(x + (scrollFrom - scrollTo) / -5);
  else scrollRect->SetHorizontalNormalizedPosition(x + (scrollTo - scrollFrom) / 5);
  // Tests the gap as it was before this frame's step. Moving scrollFrom up to the new position is
  // what shrinks the next step; once the gap is at most 0.001 the content is set exactly on the
  // target and presses are accepted again.
  if (std::abs(scrollTo - scrollFrom) > 0.001f) {
    scrollFrom = scrollRect->horizontalNormalizedPosition();
  } else {
    scrollRect->SetHorizontalNormalizedPosition(scrollTo);
    isPress = false;
    isScroll = false;
  }
}

// isPress stays set after a successful start, so a second press cannot load the scene again; only
// a page without a game releases it.
void Home::OnPressPlayButton() {
  if (isPress) return;
  isPress = true;
  if (Audio* audio = Sound()) audio->playButtonSound();
  const int page = CurrentPage();
  const auto& games = Global::games();
  if (page < 0 || page >= static_cast<int>(games.size())) {
    world().platform().Log("Home: page " + std::to_string(page) + " has no game");
    isPress = false;
    return;
  }
  // Set before the load, because the new scene may start inside LoadScene.
  Global::SetGame(games[page]);
  // Loading may replace this scene at once (outside a frame): touch nothing of it after.
  engine::World& w = world();
  w.LoadScene("Scenes/" + games[page] + "/Select");
  if (AdMob* ads = AdMob::instance.get()) ads->LoadBanner();
}

// A second handler name for the same action, sharing its isPress guard and page check.
void Home::OnPressGameButton() { OnPressPlayButton(); }

namespace {
const engine::RegisterComponent<Home> registerHome{
    {"OnPressScrollLeftButton", &Home::OnPressScrollLeftButton},
    {"OnPressScrollRightButton", &Home::OnPressScrollRightButton},
    {"OnPressPlayButton", &Home::OnPressPlayButton},
    {"OnPressGameButton", &Home::OnPressGameButton},
};
}  // namespace
