/*
 * Gives a light the hint sprite, through whichever of the two drawing components it has, and
 * starts its pulse.
 */
#include "cards/HintLight.h"

#include "cards/Table.h"
#include "platform/Components.h"
#include "platform/World.h"

namespace cards {
namespace {

constexpr float kPulseScale = 1.12f;
constexpr float kPulseSeconds = 0.3f;

}  // namespace

void LookLikeAHint(const engine::Component& table, engine::GameObject& light) {
  const engine::Sprite sprite = GetSprite(table, "ui", "hint");
  if (auto* renderer = light.GetComponent<engine::SpriteRenderer>()) renderer->sprite = sprite;
  if (auto* image = light.GetComponent<engine::Image>()) image->sprite = sprite;
  // Set at once to 1.12, so the tween has 0.3 seconds to shrink it to 1.
  light.SetLocalScale({kPulseScale, kPulseScale, 1});
  table.world().tweens().Scale(light, {1, 1, 1}, kPulseSeconds);
}

}  // namespace cards
