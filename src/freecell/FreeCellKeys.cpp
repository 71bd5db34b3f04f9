// The FreeCell table played by keys: the cursor's spots, picking a card up (with the ordered
// cards on it) and putting it down, and the table's shortcuts.
#include <utility>

#include "freecell/FreeCell.h"
#include "freecell/FreeCellCard.h"
#include "platform/Components.h"
#include "platform/World.h"
#include "shell/Audio.h"

namespace rules = freecell::model;
using rules::Spot;

namespace {

// The cursor's own numbers for the piles: the lines, then the cells, then the foundations.
constexpr int kFirstCell = rules::kLines;
constexpr int kFirstSuit = kFirstCell + rules::kMaxCells;

}  // namespace

bool FreeCell::OnKey(const engine::KeyEvent& e) {
  if (!ready_) return false;
  return cards::KeyCursor::ReadPickUpKey(
      e, {{[this] { OnPressUndoButton(); }, [this] { OnPressRedoButton(); }, [this] { OnPressHintButton(); },
           [this] { OnPressRestartBottomButton(); }},
          [this] { return std::exchange(picked_, std::nullopt).has_value(); },
          [this](const std::string& arrow) { cursor_.Move(arrow, KeySpots()); },
          [this] { KeyEnter(); },
          [this] { ShowKeys(); }});
}

std::vector<cards::KeyCursor::Spot> FreeCell::KeySpots() const {
  std::vector<cards::KeyCursor::Spot> spots;
  const auto add = [&](engine::GameObject* o, int pile) {
    if (o && o->activeInHierarchy()) spots.push_back({o, pile});
  };
  for (int i = 0; i < model_.cellCount; ++i) {
    const auto c = model_.Top(Spot::Cell, i);
    add(c ? FindCard(c->Name()) : cell[static_cast<std::size_t>(i)].get(), kFirstCell + i);
  }
  for (int m = 0; m < rules::kSuits; ++m) {
    const auto c = model_.Top(Spot::Foundation, m);
    add(c ? FindCard(c->Name()) : suit[static_cast<std::size_t>(m)].get(), kFirstSuit + m);
  }
  // A line's ordered cards at its foot, each of which may be picked up with those on it.
  for (int k = 0; k < rules::kLines; ++k) {
    const auto& l = model_.lines[static_cast<std::size_t>(k)];
    if (l.empty()) add(line[static_cast<std::size_t>(k)].get(), k);
    const std::size_t run = static_cast<std::size_t>(model_.OrderedRun(k));
    for (std::size_t i = l.size() - std::min(run, l.size()); i < l.size(); ++i) add(FindCard(l[i].Name()), k);
  }
  return spots;
}

void FreeCell::KeyEnter() {
  cursor_.shown = true;
  const std::vector<cards::KeyCursor::Spot> spots = KeySpots();
  const cards::KeyCursor::Spot* spot = cursor_.Current(spots);
  if (!spot || busy() || won_) return;
  const std::optional<rules::Card> under = rules::Card::FromName(spot->object->name());
  const bool onCard = under && spot->object->GetComponent<FreeCellCard>();
  if (!picked_) {
    if (onCard && CanPickUp(under->Name()) && spot->pile < kFirstSuit) picked_ = *under;
    return;
  }
  const rules::Card held = *picked_;
  if (onCard && *under == held) {
    // Enter on the card held puts it down where a tap sends it.
    picked_.reset();
    Tap(held.Name());
    return;
  }
  const int p = spot->pile;
  const std::optional<rules::Move> move = p < kFirstCell ? model_.MoveTo(held, Spot::Line, p)
                                          : p < kFirstSuit
                                              ? model_.MoveTo(held, Spot::Cell, p - kFirstCell)
                                              : model_.MoveTo(held, Spot::Foundation, p - kFirstSuit);
  if (!move) {
    if (Audio* audio = Sound()) audio->playErrorSound();
    return;
  }
  picked_.reset();
  Play(*move);
}

void FreeCell::ShowKeys() {
  // A card that can no longer be taken (an undo, a tap, a restart moved it) is let go.
  if (picked_ && !CanPickUp(picked_->Name()) && !busy()) picked_.reset();
  if (!cursor_.shown) return;
  cursor_.Draw(cursorRing_.get(), KeySpots());
  engine::GameObject* ring = pickedRing_.get();
  const engine::GameObject* held = picked_ ? FindCard(picked_->Name()) : nullptr;
  if (!ring) return;
  ring->SetActive(held != nullptr);
  if (!held) return;
  // Around the card held and the cards that go with it.
  const CardList run = RunFrom(picked_->Name());
  const engine::GameObject* last = run.empty() ? held : FindCard(run.back());
  const engine::Vec3 top = held->position();
  const float span = last ? top.y - last->position().y : 0;
  ring->SetPosition({top.x, top.y - span / 2, top.z - 0.5f});
  if (auto* r = ring->GetComponent<engine::SpriteRenderer>()) r->size = {kPickedW, kPickedH + span};
}
