#pragma once
// What both card tables do alike with their scene: find the objects they cannot do without
// and say what is missing, look sprites up, make, find and clear away their card objects,
// and pop the clear dialog up. `table` is the table's component; its type name ("Klondike")
// heads every line it logs.
#include <optional>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/Resources.h"
#include "platform/Tween.h"
#include "platform/World.h"

namespace cards {

void Log(const engine::Component& table, const std::string& line);

// Passes `found` on; when it is null, logs that the scene lacks `what` and the table is not
// set up.
engine::GameObject* Require(const engine::Component& table, engine::GameObject* found,
                            const std::string& what);
template <class T>
T* Require(const engine::Component& table, T* found, const std::string& what) {
  Require(table, found ? &found->gameObject() : nullptr, what);
  return found;
}
// The scene object at `path`, or null with a logged error.
engine::GameObject* RequireObject(const engine::Component& table, const std::string& path);
// The clear dialog, "Modal" under "AlertCanvas" (found also while it is inactive), with the
// "Panel" that pops up; null with a logged error when any of them is missing.
engine::GameObject* RequireClearDialog(const engine::Component& table);

// The first sprite of the set `fileName` named `spriteName` exactly, loading the whole set
// each time; none, with a logged line, when the set has no such sprite.
engine::Sprite GetSprite(const engine::Component& table, const std::string& fileName,
                         const std::string& spriteName);

// The active card object of a name that carries the table's card component, or null.
template <class Card>
engine::GameObject* FindCard(const engine::World& world, const std::string& name) {
  engine::GameObject* found = nullptr;
  world.ForEachActive([&](engine::GameObject& o) {
    if (!found && o.name() == name && o.GetComponent<Card>()) found = &o;
  });
  return found;
}

// The face set a card is drawn from on this screen: "cardfront_large", whose corner index
// stands taller, where a card is drawn small (narrower than 80 pixels; on the page, 80 CSS
// pixels: a phone), else "cardfront".
const char* FaceSet(const engine::World& world);

// An instance of the card template at `at` under `parent`, named `name`; null, with a logged
// line, when the template is gone.
engine::GameObject* MakeCardObject(const engine::Component& table, const engine::ObjectRef& cardTemplate,
                                   const std::string& name, engine::Vec3 at, engine::GameObject& parent);
// The same with its card component dressed: the table's back and the card's own face.
template <class Card>
Card* MakeCard(const engine::Component& table, const engine::ObjectRef& cardTemplate, const std::string& name,
               engine::Vec3 at, engine::GameObject& parent, const engine::Sprite& cardback) {
  engine::GameObject* made = MakeCardObject(table, cardTemplate, name, at, parent);
  auto* card = made ? made->GetComponent<Card>() : nullptr;
  if (!card) return nullptr;
  card->cardback = cardback;
  card->cardfront = GetSprite(table, FaceSet(table.world()), name);
  return card;
}

// Gives every card its face from the set this screen takes, after the screen changed.
template <class Card>
void DressFaces(const engine::Component& table) {
  const char* set = FaceSet(table.world());
  for (Card* card : table.world().template FindObjectsOfType<Card>())
    card->cardfront = GetSprite(table, set, card->gameObject().name());
}

// Destroys every card object whose card component `doomed` picks (all of them without one).
template <class Card, class Pick>
void DestroyCards(engine::World& world, Pick doomed) {
  std::vector<engine::ObjectRef> refs;
  for (Card* card : world.FindObjectsOfType<Card>())
    if (doomed(*card)) refs.push_back(card->ref());
  for (const engine::ObjectRef& o : refs) world.Destroy(o.get());
}
template <class Card>
void DestroyCards(engine::World& world) {
  DestroyCards<Card>(world, [](const Card&) { return true; });
}

// Shows the clear dialog: it comes on and its "Panel" grows from nothing to full size over
// 0.2 s. The growth to await, or none, with a logged line, when the dialog has gone.
std::optional<engine::Tween> PopUpClearDialog(const engine::Component& table, const engine::ObjectRef& modal);

// What the clear dialog tells of the won game: its moves and time ("Panel/Result") and the
// records it beat ("Panel/Record", empty when none).
struct ClearReport {
  int moves = 0;
  double seconds = 0;
  bool bestTime = false;
  bool fewestMoves = false;
  bool bestStreak = false;
};
// The dialog's lines for a report: "Moves 87 · Time 4:32" and "New best time! · Best streak!".
std::string ResultLine(const ClearReport& report);
std::string RecordLine(const ClearReport& report);
// The same pop-up with the report written into the dialog first; a dialog without the text
// objects still pops up, with a logged line.
std::optional<engine::Tween> PopUpClearDialog(const engine::Component& table, const engine::ObjectRef& modal,
                                              const ClearReport& report);

// A table's own button (undo, hint) that can be refused for now: it takes no press and looks
// dimmed, its icon and label with it (through a CanvasGroup on the button when it has one).
void SetButtonEnabled(engine::GameObject& button, bool enabled);

// The world y a table's lines must end above: a little over the top of the status row under
// the table (so that the time stays readable), else the camera's bottom edge.
float LineFloor(const engine::World& world, const engine::GameObject* statusRow);

}  // namespace cards
