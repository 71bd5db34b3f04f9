/*
 * Each call to Refit compares the screen with the last one and, on a change, recomputes the camera
 * size from the scene's own, swaps the element places if the orientation flipped, and then sizes
 * the buttons. In landscape a last pass widens the view until the status row clears the piles. The
 * order matters, as each step measures what the one before it set.
 */
#include "cards/ScreenFit.h"

#include <algorithm>
#include <cmath>

#include "cards/FingerTargets.h"
#include "platform/Components.h"
#include "platform/World.h"

namespace cards {

namespace {

constexpr float kDesignWidth = 768, kDesignHeight = 1024;

bool Same(const engine::ScreenMetrics& a, const engine::ScreenMetrics& b) {
  return a.width == b.width && a.height == b.height && a.dpi == b.dpi && a.pixelScale == b.pixelScale;
}

}  // namespace

float ScreenFit::CameraSize(const engine::ScreenMetrics& screen, float sceneSize,
                            const Landscape& landscape) {
  if (screen.width <= 0 || screen.height <= 0) return sceneSize;
  const float width = static_cast<float>(screen.width), height = static_cast<float>(screen.height);
  if (width > height) {
    const float aspect = width / height;
    // The size is half the visible height. If 1024 by 2000 units are needed at aspect 1.6, the
    // width asks for 1250 of height, so the result is 625.
    return std::max(landscape.height, landscape.width / aspect) / 2;
  }
  // The same float steps as the global ratio, so that a portrait screen fits exactly as its
  // scene has always been fitted.
  const float ratio = (width / height) / (kDesignWidth / kDesignHeight);
  // A portrait screen wider than 3:4 would cut the scene's bottom: it shows the whole height.
  return std::max(sceneSize / ratio, sceneSize);
}

bool ScreenFit::Refit(engine::World& world) {
  engine::Camera* camera = world.mainCamera();
  if (!camera) return false;
  const engine::ScreenMetrics screen = world.platform().screen();
  if (fitted_ && Same(screen, last_)) return false;
  // Read only before the first fit overwrites it; reading it later would fit an already fitted
  // size again.
  if (!fitted_) sceneSize_ = camera->orthographicSize;
  fitted_ = true;
  last_ = screen;
  camera->orthographicSize = CameraSize(screen, sceneSize_, landscape_);
  const bool wide = screen.width > screen.height && screen.height > 0;
  // The flag starts false, so a first portrait screen moves nothing.
  if (wide != isLandscape_) Arrange(world, wide);
  isLandscape_ = wide;
  FitButtons(world);
  if (wide) ClearStatusRow(world, *camera);
  return true;
}

void ScreenFit::FitButtons(engine::World& world) {
  const float unitsPerDp = UnitsPerDp(world);
  targets_.Fit(world, kFingerDp * unitsPerDp, kFingerGapDp * unitsPerDp);
  if (bar_) bar_->Fit(world, kFingerDp * unitsPerDp, kFingerGapDp * unitsPerDp);
}

void ScreenFit::ClearStatusRow(engine::World& world, engine::Camera& camera) {
  const engine::GameObject* row = bar_ ? bar_->statusRow() : nullptr;
  if (!row) return;
  constexpr float kGap = 6;
  // The bar grows with the view, so each round gains a little less than it shows; a few
  // rounds settle it.
  for (int round = 0; round < 8; ++round) {
    // With no active pile this stays huge, so the first round finds no overlap and returns.
    float lowest = 1e9f;
    for (const LandscapePlace& place : landscape_.places) {
      const engine::GameObject* o = place.pile ? FindFromRoot(world, place.path) : nullptr;
      if (o && o->activeInHierarchy()) lowest = std::min(lowest, o->WorldRect().y - place.reach);
    }
    const engine::Rect r = row->WorldRect();
    const float under = r.y + r.h + kGap - lowest;
    if (under <= 0.5f) return;
    // Half the overlap, because the size is half the height: 20 units of overlap add 10 here and
    // 20 to the view.
    camera.orthographicSize += under / 2;
    FitButtons(world);
  }
}

void ScreenFit::Arrange(engine::World& world, bool toLandscape) {
  // Saved once, before anything has moved. Elements that aren't found get an entry too, so index k
  // means the same element in both lists.
  if (portrait_.empty())
    for (const LandscapePlace& place : landscape_.places) {
      engine::GameObject* o = FindFromRoot(world, place.path);
      engine::RectTransform* r = o ? o->rect() : nullptr;
      portrait_.emplace_back(o, r ? *r : engine::RectTransform{});
    }
  for (std::size_t k = 0; k < portrait_.size(); ++k) {
    engine::GameObject* o = portrait_[k].first.get();
    engine::RectTransform* r = o ? o->rect() : nullptr;
    if (!r) continue;
    if (toLandscape) {
      r->anchorMin = r->anchorMax = landscape_.places[k].anchor;
      r->anchoredPosition = landscape_.places[k].position;
    } else {
      *r = portrait_[k].second;
    }
  }
}

float ScreenFit::UnitsPerDp(const engine::World& world) const { return cards::UnitsPerDp(world); }

}  // namespace cards
