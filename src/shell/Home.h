#pragma once
// The home screen: a paging carousel with one page per game, pager dots under it, a scroll
// button on each side, and play buttons that open the current game's difficulty screen.
#include <string>
#include <vector>

#include "cards/ScreenFit.h"
#include "platform/Components.h"
#include "platform/Keys.h"
#include "platform/Object.h"

namespace engine {
class PageView;
class ScrollRect;
}  // namespace engine

class Home : public engine::ComponentOf<Home>, public engine::IKeyHandler {
 public:
  static constexpr const char* kTypeName = "Home";

  // Set in the scene.
  engine::ObjectRef pageView;                 // the object with the PageView
  std::vector<engine::ObjectRef> indicators;  // one picture per page, in the order of the games

  bool isPress = false;   // a scroll or play press is being handled
  bool isScroll = false;  // a button scroll is easing
  engine::ObjectRef scrollView;
  engine::CompRef<engine::ScrollRect> scrollRect;
  std::string scrollMode;  // "left" or "right": the last scroll press
  float scrollDistance = 0;
  float scrollFrom = 0;
  float scrollTo = 0;
  engine::ObjectRef scrollLeftButton;
  engine::ObjectRef scrollRightButton;
  std::vector<engine::CompRef<engine::Image>> pagerItemImage;
  engine::Color pagerItemFocusColor = engine::Color::FromBytes(33, 151, 129, 255);
  engine::Color pagerItemBlurColor = engine::Color::FromBytes(202, 195, 173, 255);

  void Start() override;
  void Update() override;
  void SceneFields(engine::Fields& f) override;
  void Dump(engine::StateDump& d) override;

  // Left and Right page the carousel as its arrow buttons do.
  bool OnKey(const engine::KeyEvent& e) override;

  void OnPressScrollLeftButton();
  void OnPressScrollRightButton();
  void OnPressPlayButton();
  void OnPressGameButton();

  // The number of pages: one per indicator.
  int pages() const { return static_cast<int>(indicators.size()); }
  // The normalized-position change for one page, to five decimals; 0 with fewer than two pages.
  static float ScrollDistanceFor(int pages);
  engine::PageView* control() const;

 private:
  void OnPageChanged();
  void OnPressScrollButton();
  int CurrentPage() const;
  // Makes every page as wide as the view, so that one page fills it on any screen, and puts
  // the content back on the current page (when `refresh`).
  void FitPages(bool refresh);

  // The buttons a finger must be able to hit: the corners' icons, the arrows, the switch,
  // the house ads, the statistics' close button and every page's play button.
  static cards::FingerTargets Targets();

  cards::ScreenFit fit_{cards::Landscape{}, Targets()};
};
