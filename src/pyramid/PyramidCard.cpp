/*
 * Turns a tap on a card into a move on the table, and keeps the card's picture and frame in step
 * with its flags. A tap binds the card if need be, then asks the table what the rules make of it;
 * the card itself judges nothing. Deselects, kings and first choices are played on the rules'
 * state here, while a second choice is handed to the table's sum. Card and table share the two
 * selection slots, so the frame, the slots and the rules' selection have to change together.
 */
#include "pyramid/PyramidCard.h"

#include <optional>

#include "cards/Deck.h"
#include "platform/Registry.h"
#include "platform/World.h"
#include "pyramid/Pyramid.h"

void PyramidCard::Bind() {
  if (bound_) return;
  bound_ = true;
  const std::string& name = gameObject().name();
  // "S10" splits into the mark "S" and the number "10".
  mark = name.substr(0, 1);
  number = cards::WithoutAll(name, mark);

  engine::GameObject* picture = gameObject().FindChild("Image");
  image = engine::CompRef<engine::Image>(picture ? picture->GetComponent<engine::Image>() : nullptr);
  if (!image)
    world().platform().Log("PyramidCard " + name + ": no child 'Image' with an Image; the card is not drawn");

  frame = gameObject().FindChild("Frame");
  if (!frame)
    world().platform().Log("PyramidCard " + name + ": no child 'Frame'; a selection shows no highlight");
  // No click can have selected the card before its first bind, so this hides a frame that was
  // created visible.
  ShowFrame(isSelected);

  pyramid = engine::CompRef<Pyramid>(world().FindObjectOfType<Pyramid>());
  if (!pyramid)
    world().platform().Log("PyramidCard " + name + ": no Pyramid table in the scene; clicks are ignored");

  // The side its creator asked for shows at once, not one frame late.
  ShowSide();
}

void PyramidCard::Start() { Bind(); }

void PyramidCard::Update() { ShowSide(); }

void PyramidCard::ShowSide() {
  if (engine::Image* picture = image.get()) picture->sprite = front ? cardfront : cardback;
}

void PyramidCard::ShowFrame(bool shown) {
  if (engine::GameObject* highlight = frame.get()) highlight->SetActive(shown);
}

void PyramidCard::Dump(engine::StateDump& d) {
  auto& f = d.Entry("cards", gameObject().name());
  f.Field("place", place);
  f.Field("front", front);
  f.Field("isSelected", isSelected);
  f.Value("parent", gameObject().parent() ? gameObject().parent()->name() : std::string());
}

void PyramidCard::OnPointerClick(const engine::PointerEvent&) { Click(); }

void PyramidCard::LetGo() {
  isSelected = false;
  ShowFrame(false);
  Pyramid* table = pyramid.get();
  if (!table) return;
  const std::string& name = gameObject().name();
  // A slot is tested before its name is read, because the card it held may have been destroyed.
  if (table->firstSelectCard && table->firstSelectCard->name() == name) table->firstSelectCard = nullptr;
  else if (table->secondSelectCard && table->secondSelectCard->name() == name)
    table->secondSelectCard = nullptr;
}

void PyramidCard::Click() {
  Bind();
  Pyramid* table = pyramid.get();
  if (!table || !table->ready()) return;
  const std::optional<pyramid::model::Move> move = table->TapMove(gameObject().name());
  if (!move) return;
  using pyramid::model::MoveKind;

  if (move->kind == MoveKind::Deselect) {
    // LetGo empties the scene's slot and Play the rules' selection; with only one of them done,
    // the next tap would be judged against a different choice than the one shown.
    LetGo();
    table->Play(*move);
    return;
  }

  if (move->kind == MoveKind::King) {
    // A king goes alone; whatever was selected stays selected.
    table->Play(*move);
    // The move is played and recorded before the card goes, since RemoveCard expects the rules to
    // show already which cards are uncovered.
    table->Recorded(*move);
    table->RemoveCard(gameObject());
    table->CheckClear();
    return;
  }

  isSelected = true;
  ShowFrame(true);
  if (table->firstSelectCard && table->secondSelectCard) {
    // Both slots are taken: the tap has no effect.
    isSelected = false;
    ShowFrame(false);
  } else if (!move->selectedBefore) {
    table->firstSelectCard = ref();
    table->Play(*move);
  } else {
    // The move is not played here: with both slots filled, CheckTotal either removes the pair or
    // moves the selection on.
    table->secondSelectCard = ref();
    table->CheckTotal();
  }
}

namespace {
const engine::RegisterComponent<PyramidCard> registerPyramidCard;
}
