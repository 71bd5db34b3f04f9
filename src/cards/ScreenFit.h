#pragma once
// Fits a screen's camera, and the places of its objects, to the screen it is shown on, and
// fits them again whenever that screen changes: a resized or maximised window, a turned
// phone, a page zoomed to another pixel ratio. A screen taller than wide keeps the scene's
// own (portrait) arrangement with the visible width of the design screen; one wider than tall
// shows the arrangement's landscape places with at least the height and width they need.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cards/BottomBar.h"
#include "cards/FingerTargets.h"

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Platform.h"

namespace engine {
class Camera;
class World;
}  // namespace engine

namespace cards {

// Where one UI element of a scene lies when the screen is wider than tall.
struct LandscapePlace {
  std::string path;       // from a root of the scene ("MainCanvas/Deck")
  engine::Vec2 anchor;    // both anchors
  engine::Vec2 position;  // the anchored position
  bool pile = true;       // cards rest on it: the row under the table keeps clear of it
  float reach = 0;        // how far below its own rectangle its cards may lie (a line's fan)
};

// What a screen needs of a landscape screen: the world units of height and width it must
// show at least, and the elements that move.
struct Landscape {
  float height = 1024;
  float width = 768;
  std::vector<LandscapePlace> places;
};

class ScreenFit {
 public:
  ScreenFit() = default;
  // The screen's landscape arrangement, the buttons it sizes for a finger, and the bar along
  // its bottom when it has one.
  explicit ScreenFit(Landscape landscape, FingerTargets targets = {}, std::optional<BottomBar> bar = {})
      : landscape_(std::move(landscape)), targets_(std::move(targets)), bar_(std::move(bar)) {}

  // When the screen differs from the one of the last call (the first call always), fits the
  // main camera, moves the landscape places in or back and sizes the buttons; true then. A screen with no
  // width or no height leaves the camera as its scene sets it.
  bool Refit(engine::World& world);
  bool landscape() const { return isLandscape_; }
  // World units a density-independent pixel takes on this screen (the page's CSS pixel),
  // or 0 where the screen cannot tell.
  float UnitsPerDp(const engine::World& world) const;

  // The camera's half height for a screen, given the scene's own: the design screen's visible
  // width on a portrait screen (never less than the scene's height), the landscape's needs on
  // a wider one.
  static float CameraSize(const engine::ScreenMetrics& screen, float sceneSize, const Landscape& landscape);

 private:
  void Arrange(engine::World& world, bool toLandscape);
  void FitButtons(engine::World& world);
  // Shows more height until the row under the table lies below every pile of the landscape
  // arrangement.
  void ClearStatusRow(engine::World& world, engine::Camera& camera);

  Landscape landscape_;
  FingerTargets targets_;
  std::optional<BottomBar> bar_;
  bool fitted_ = false;
  bool isLandscape_ = false;
  float sceneSize_ = 0;
  engine::ScreenMetrics last_;
  // The portrait rectangle of each element that moves, as the scene laid it out.
  std::vector<std::pair<engine::ObjectRef, engine::RectTransform>> portrait_;
};

}  // namespace cards
