// The Klondike table played by keys: the cursor's spots, picking a card up and putting it
// down, and the table's shortcuts.
#include <utility>

#include "cards/Deck.h"
#include "klondike/Klondike.h"
#include "klondike/KlondikeCard.h"
#include "platform/World.h"
#include "shell/Audio.h"
#include "shell/Global.h"

using cards::Card;
using klondike::model::Move;
using klondike::model::State;

bool Klondike::OnKey(const engine::KeyEvent& e) {
  if (!ready_) return false;
  // The let-go callback empties picked_ and reports whether it held a card, so the reader can tell
  // a key that dropped something from one that had nothing to drop.
  return cards::KeyCursor::ReadPickUpKey(
      e, {{[this] { OnPressUndoButton(); }, [this] { OnPressRedoButton(); }, [this] { OnPressHintButton(); },
           [this] { OnPressRestartBottomButton(); }},
          [this] { return std::exchange(picked_, std::nullopt).has_value(); },
          [this](const std::string& arrow) { cursor_.Move(arrow, KeySpots()); },
          [this] { KeyEnter(); },
          [this] { ShowKeys(); }});
}

// Built afresh on each call from the table's current lists, so no spot outlives a move. Objects
// that are missing or inactive are left out, and each spot carries the model's pile number, which
// KeyEnter later uses as the drop target.
std::vector<cards::KeyCursor::Spot> Klondike::KeySpots() const {
  std::vector<cards::KeyCursor::Spot> spots;
  const auto add = [&](engine::GameObject* o, int pile) {
    if (o && o->activeInHierarchy()) spots.push_back({o, pile});
  };
  engine::GameObject* pile = pileButton.get();
  // Whichever of the two buttons is showing stands for the stock, and Enter presses it.
  add(pile && pile->activeInHierarchy() ? pile : world().Find("Deck/RestackButton"), State::kStock);
  if (!deckCardFront.empty()) add(FindCard(deckCardFront.front()), State::kWaste);
  for (int m = 0; m < klondike::model::kSuits; ++m) {
    const std::string letter = mark[static_cast<std::size_t>(m)];
    const CardList& list = foundation(letter);
    const auto slot = suit.find(letter);
    // A foundation offers its top card, or its slot while it is empty, so an ace has somewhere to
    // go.
    add(!list.empty()        ? FindCard(list.back())
        : slot != suit.end() ? slot->second.get()
                             : nullptr,
        State::kFirstSuit + m);
  }
  for (int n = 0; n < klondike::model::kLines; ++n) {
    const CardList& list = tableau(n);
    // An empty line offers its slot; otherwise each face-up card is a spot of its own, since a run
    // may be taken from its middle.
    if (list.empty()) add(line[static_cast<std::size_t>(n)].get(), n);
    for (const std::string& name : list)
      if (const std::optional<Card> c = Card::FromName(name); c && model_.front(*c)) add(FindCard(name), n);
  }
  return spots;
}

// The first Enter picks a card up or presses the stock, the next one puts the held card down. The
// cursor is shown even when a running move or a finished game makes the key do nothing else.
void Klondike::KeyEnter() {
  cursor_.shown = true;
  if (isMoving || won_ || isCleared) return;
  const std::vector<cards::KeyCursor::Spot> spots = KeySpots();
  const cards::KeyCursor::Spot* spot = cursor_.Current(spots);
  if (!spot) return;
  const std::optional<Card> under = Card::FromName(spot->object->name());
  const bool onCard = under && spot->object->GetComponent<KlondikeCard>();
  if (!picked_) {
    if (spot->pile == State::kStock) {
      if (auto* button = spot->object->GetComponent<engine::Button>()) button->Press();
    } else if (onCard && model_.CanTake(*under)) {
      picked_ = *under;
    }
    return;
  }
  const Card held = *picked_;
  engine::GameObject* select = FindCard(held.Name());
  if (!select) {
    picked_.reset();
    return;
  }
  if (onCard && *under == held) {
    // Enter on the card held puts it down; in the easy game it goes where a tap sends it.
    picked_.reset();
    if (Global::Mode() == Global::eMode::EASY) AutoMove(*select);
    return;
  }
  // The spot's pile is handed over as the single pile covered, in full, so the model judges the
  // drop for that pile alone.
  const klondike::model::PileCover only{spot->pile, 1};
  const std::optional<Move> move = model_.DropByCover(held, {&only, 1});
  if (!move) {
    // A refused drop leaves picked_ set, so another spot can be tried without picking the card up
    // again.
    if (Audio* audio = Sounds()) audio->playErrorSound();
    return;
  }
  picked_.reset();
  StartMove(*select, *move);
}

void Klondike::ShowKeys() {
  // A card that can no longer be taken (an undo, a tap, a restart moved it) is let go.
  if (picked_ && (!model_.CanTake(*picked_) || !FindCard(picked_->Name()))) picked_.reset();
  if (!cursor_.shown) return;
  const std::vector<cards::KeyCursor::Spot> spots = KeySpots();
  cursor_.Draw(cursorRing_.get(), spots);
  engine::GameObject* held = picked_ ? FindCard(picked_->Name()) : nullptr;
  if (!held) {
    if (engine::GameObject* ring = pickedRing_.get()) ring->SetActive(false);
    return;
  }
  int run = 1;
  // A card on a line is outlined with those lying on it: at index 2 of a line of 5, the run is 5 -
  // 2 = 3. Elsewhere it is one card.
  if (const int pile = model_.PileOf(*picked_); pile < klondike::model::kLines)
    run = model_.line(pile).size() - model_.line(pile).Find(*picked_);
  Light(pickedRing_, *held, run);
}
