/*
 * Helpers that a card table's component calls, in most cases with itself as the first argument so
 * that a missing piece is logged under its type name. The lookups hand back null instead of
 * throwing, so a caller tests the result and either gives up its set-up or goes on without that
 * piece. The dialog functions take a reference to the modal and resolve it at each call, because
 * the object may have gone since set-up. The pop-up with a report writes its lines first and then
 * hands over to the plain one, which starts the growth.
 */
#include "cards/Table.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "cards/PlayClock.h"
#include "platform/Components.h"

namespace cards {

void Log(const engine::Component& table, const std::string& line) {
  table.world().platform().Log(std::string(table.typeName()) + ": " + line);
}

engine::GameObject* Require(const engine::Component& table, engine::GameObject* found,
                            const std::string& what) {
  if (!found) Log(table, "the scene has no " + what + "; the table is not set up");
  return found;
}

engine::GameObject* RequireObject(const engine::Component& table, const std::string& path) {
  return Require(table, table.world().Find(path), "object '" + path + "'");
}

engine::GameObject* RequireClearDialog(const engine::Component& table) {
  engine::GameObject* alert = RequireObject(table, "AlertCanvas");
  // When the canvas itself is missing the second lookup is skipped, so one missing object gives
  // one logged line and not a chain of them.
  engine::GameObject* dialog =
      alert ? Require(table, alert->FindChild("Modal"), "object 'AlertCanvas/Modal'") : nullptr;
  if (!dialog || !Require(table, dialog->FindChild("Panel"), "object 'AlertCanvas/Modal/Panel'"))
    return nullptr;
  return dialog;
}

const char* FaceSet(const engine::World& world) {
  constexpr float kCardWidth = 100, kSmall = 80;
  const engine::Camera* camera = world.mainCamera();
  if (!camera) return "cardfront";
  const float pixels = kCardWidth * camera->PixelsPerUnit();
  // The page counts in its CSS pixels, a device's pixels per density-independent one.
  const float pixelScale = world.platform().screen().pixelScale;
  // A scale of zero or less leaves the raw pixels. At 1.5 pixels per unit a card is 150 pixels
  // wide; with a pixelScale of 2 that counts as 75, below 80, and the large set is taken. Exactly
  // 80 still takes the plain one.
  const float size = pixelScale > 0 ? pixels / pixelScale : pixels;
  return size < kSmall ? "cardfront_large" : "cardfront";
}

engine::Sprite GetSprite(const engine::Component& table, const std::string& fileName,
                         const std::string& spriteName) {
  // Empty entries of a set are skipped before their name is read.
  for (const engine::Sprite& sprite : engine::Resources::Get().LoadAll(fileName))
    if (sprite && sprite->name == spriteName) return sprite;
  Log(table, "no sprite '" + spriteName + "' in the set '" + fileName + "'; that image stays empty");
  return nullptr;
}

engine::GameObject* MakeCardObject(const engine::Component& table, const engine::ObjectRef& cardTemplate,
                                   const std::string& name, engine::Vec3 at, engine::GameObject& parent) {
  engine::GameObject* tmpl = cardTemplate.get();
  if (!tmpl) {
    Log(table, "the card template is gone; no card " + name);
    return nullptr;
  }
  engine::GameObject* made = table.world().Instantiate(*tmpl, at, &parent);
  made->SetName(name);
  return made;
}

std::optional<engine::Tween> PopUpClearDialog(const engine::Component& table,
                                              const engine::ObjectRef& modal) {
  engine::GameObject* dialog = modal.get();
  engine::GameObject* panel = dialog ? dialog->FindChild("Panel") : nullptr;
  if (!dialog || !panel) {
    Log(table, "the clear dialog is gone; the cleared table shows nothing");
    return std::nullopt;
  }
  dialog->SetActive(true);
  // Set before the tween starts, so that the panel grows from nothing also when an earlier win has
  // left it at full size.
  panel->SetLocalScale({0, 0, 0});
  return table.world().tweens().Scale(*panel, {1, 1, 1}, 0.2f);
}

std::string ResultLine(const ClearReport& report) {
  return "Moves " + std::to_string(report.moves) + " \u00b7 Time " + PlayClock::Format(report.seconds);
}

std::string RecordLine(const ClearReport& report) {
  // One record says it whole; several take their short names, so that the line (drawn
  // smaller where it must fit the panel) stays large enough to read.
  const std::pair<bool, std::pair<const char*, const char*>> records[] = {
      {report.bestTime, {"New best time!", "Best time!"}},
      {report.fewestMoves, {"Fewest moves yet!", "Fewest moves!"}},
      {report.bestStreak, {"Best streak!", "Best streak!"}},
  };
  // Counted before the loop, because the first name written already depends on whether another
  // follows. A best time alone reads "New best time!"; together with a best streak it reads "Best
  // time! · Best streak!".
  const auto beaten =
      std::count_if(std::begin(records), std::end(records), [](const auto& r) { return r.first; });
  std::string line;
  for (const auto& [isBeaten, names] : records) {
    if (!isBeaten) continue;
    if (!line.empty()) line += " \u00b7 ";
    line += beaten > 1 ? names.second : names.first;
  }
  return line;
}

std::optional<engine::Tween> PopUpClearDialog(const engine::Component& table, const engine::ObjectRef& modal,
                                              const ClearReport& report) {
  engine::GameObject* dialog = modal.get();
  engine::GameObject* panel = dialog ? dialog->FindChild("Panel") : nullptr;
  // Without a panel nothing is written here; the plain pop-up at the end finds the same lack, logs
  // it and returns none.
  if (panel) {
    // Both texts are written at each win. With no record beaten RecordLine is empty, which wipes
    // what an earlier win left in that text.
    for (const auto& [path, text] : {std::pair<const char*, std::string>{"Result", ResultLine(report)},
                                     std::pair<const char*, std::string>{"Record", RecordLine(report)}}) {
      engine::GameObject* line = panel->FindChild(path);
      engine::Text* shown = line ? line->GetComponent<engine::Text>() : nullptr;
      if (shown) shown->text = text;
      else Log(table, std::string("the clear dialog has no text 'Panel/") + path + "'; it does not show it");
    }
  }
  return PopUpClearDialog(table, modal);
}

void SetButtonEnabled(engine::GameObject& button, bool enabled) {
  // The two components are handled apart, so a button without a CanvasGroup still stops taking
  // presses.
  if (auto* b = button.GetComponent<engine::Button>()) b->interactable = enabled;
  if (auto* group = button.GetComponent<engine::CanvasGroup>()) group->alpha = enabled ? 1.0f : 0.45f;
}

float LineFloor(const engine::World& world, const engine::GameObject* statusRow) {
  constexpr float kGap = 6;
  if (statusRow) {
    const engine::Rect r = statusRow->WorldRect();
    // The rect's y is its lower edge: a row at y -300 that is 40 high gives -300 + 40 + 6 = -254.
    return r.y + r.h + kGap;
  }
  const engine::Camera* camera = world.mainCamera();
  // With neither a row nor a camera the floor lies so far down that it does not limit a line.
  return camera ? camera->gameObject().position().y - camera->orthographicSize : -1e9f;
}

}  // namespace cards
