// The Pyramid table played by keys: the cursor's spots, and the table's shortcuts.
#include "platform/World.h"
#include "pyramid/Pyramid.h"
#include "pyramid/PyramidCard.h"

bool Pyramid::OnKey(const engine::KeyEvent& e) {
  if (!ready_) return false;
  if (cards::KeyCursor::RunShortcut(e, {[this] { OnPressUndoButton(); }, [this] { OnPressRedoButton(); },
                                        [this] { OnPressHintButton(); }, [this] { OnPressRestartButton(); }}))
    return true;
  // Shortcuts have had their chance by now, so other Ctrl combinations are left to later handlers
  // and Ctrl+Enter never taps a card.
  if (e.ctrl) return false;
  if (e.key == "Escape") {
    // Escape lets go of the selected card; with none, the home button hears it.
    engine::GameObject* selected = firstSelectCard.get();
    auto* card = selected ? selected->GetComponent<PyramidCard>() : nullptr;
    if (!card) return false;
    // Clicking the card already selected is a deselect, so Escape takes the same path as a tap.
    card->Click();
    return true;
  }
  const std::vector<cards::KeyCursor::Spot> spots = KeySpots();
  if (cards::KeyCursor::IsArrow(e.key)) {
    cursor_.Move(e.key, spots);
  } else if (e.key == "Enter" || e.key == "Space") {
    cursor_.shown = true;
    const cards::KeyCursor::Spot* spot = cursor_.Current(spots);
    // With nothing under the cursor the key still counts as handled, but the ring is not redrawn.
    if (!spot) return true;
    if (auto* card = spot->object->GetComponent<PyramidCard>()) card->Click();
    else if (auto* button = spot->object->GetComponent<engine::Button>()) button->Press();
  } else {
    return false;
  }
  // The spots are gathered afresh because a tap or press may have removed cards, turned some up or
  // swapped the stock's button.
  cursor_.Draw(cursorRing_.get(), KeySpots());
  return true;
}

std::vector<cards::KeyCursor::Spot> Pyramid::KeySpots() const {
  std::vector<cards::KeyCursor::Spot> spots;
  // The pile number groups spots: rows are 0 to 6, the card beside the stock 7, the waste's top 8,
  // the button 9. Missing or inactive objects are dropped.
  const auto add = [&](engine::GameObject* o, int pile) {
    if (o && o->activeInHierarchy()) spots.push_back({o, pile});
  };
  for (int k = 0; k < kRows; ++k)
    for (const std::string& name : row(k))
      if (engine::GameObject* o = FindCard(name))
        if (const auto* c = o->GetComponent<PyramidCard>(); c && c->front) add(o, k);
  if (!deckCardFront.empty()) add(FindCard(deckCardFront.front()), kRows);
  if (!trashCard.empty()) add(FindCard(trashCard.front()), kRows + 1);
  engine::GameObject* turn = turnButton.get();
  // Restack stands in when the turn button is hidden; if it is inactive too, the stock gives no
  // spot.
  add(turn && turn->activeInHierarchy() ? turn : restackButton.get(), kRows + 2);
  return spots;
}
