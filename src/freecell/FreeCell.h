#pragma once
// The FreeCell table: eight lines dealt face up, the free cells (four in EASY, two in HARD) and
// the four foundations. The rules' state is the truth of the game: every move, undo, redo and
// resume changes it first, and one lay-out puts each card object where the state holds it.
//
// The player drags a card (and the ordered cards on it) onto a line, a cell or its foundation,
// or taps it: home if it can go, else onto the best line, else into a free cell. Cards that no
// line can need any more go home by themselves (the player's setting, on by default),
// and once every line lies in order the rest flies home and the clear dialog pops up.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cards/KeyCursor.h"
#include "cards/LineFan.h"
#include "cards/ScreenFit.h"
#include "cards/Session.h"
#include "freecell/FreeCellLandscape.h"
#include "freecell/model/FreeCellModel.h"
#include "freecell/model/FreeCellSolver.h"
#include "platform/Flow.h"
#include "platform/Keys.h"
#include "platform/Object.h"
#include "platform/Resources.h"
#include "platform/Tween.h"

class FreeCellCard;

class FreeCell : public engine::ComponentOf<FreeCell>, public engine::IKeyHandler {
 public:
  static constexpr const char* kTypeName = "FreeCell";
  using CardList = std::vector<std::string>;

  FreeCell() = default;
  // A copy is a fresh table.
  FreeCell(const FreeCell&) : FreeCell() {}
  FreeCell& operator=(const FreeCell&) = delete;

  void Start() override;
  void Update() override;
  // A game left in progress keeps its time played.
  void OnDestroy() override;
  void Dump(engine::StateDump& d) override;

  // Keys: Ctrl+Z undo, Ctrl+Shift+Z or Ctrl+Y redo, H hint, N or F2 a new deal; the arrows
  // move the cursor, Enter or Space picks the cursor's card up (with the ordered cards on it)
  // and puts it on the cursor's pile, Escape lets go of it. The table hears keys before the
  // home button does.
  bool OnKey(const engine::KeyEvent& e) override;
  int keyPriority() const override { return 1; }
  // The spots the key cursor visits: each cell and foundation (its top card or its slot),
  // each line's ordered cards at its foot, or its empty slot.
  std::vector<cards::KeyCursor::Spot> KeySpots() const;
  // The object the key cursor is on; empty before the first key.
  std::string cursorSpot() const { return cursor_.where(); }

  void OnPressRestartBottomButton();
  void OnPressRestartModalButton();
  // The clear dialog's "Replay this deal": the same deal again, from its start.
  void OnPressReplayDealButton();
  void OnPressUndoButton();
  void OnPressRedoButton();
  // Lights one move of a winning line, or says that no win is left.
  void OnPressHintButton();

  // --- what the cards ask ---
  // The card can be picked up now: the table is still and the card lies on top of an ordered
  // run of its line, or in a cell.
  bool CanPickUp(const std::string& name) const;
  // The cards that go with it, itself first.
  CardList RunFrom(const std::string& name) const;
  // The move a drop makes of the card onto what lies under the finger (front-most first):
  // card objects, line slots, cells and foundation slots by their object names and tags.
  struct Hit {
    std::string name, tag;
  };
  std::optional<freecell::model::Move> DropMove(const std::string& name, const std::vector<Hit>& hits) const;
  // Plays the player's move: the rules, the record, the cards flying, what follows by itself.
  void Play(const freecell::model::Move& m);
  // A tap on the card: what the rules make of it, or a shake when it can go nowhere.
  void Tap(const std::string& name);
  // While a card is dragged: its shadow, and the pile a drop now would put it on (`move`).
  void ShowDrag(const std::string& name, const std::optional<freecell::model::Move>& move);
  void HideDrag();

  // --- read access for the state dump and tests ---
  bool ready() const { return ready_; }
  // Cards are flying or the deal is still being laid out: input waits.
  bool busy() const;
  bool flying() const;
  bool won() const { return won_; }
  const freecell::model::State& model() const { return model_; }
  const freecell::model::State& dealt() const { return dealt_; }
  const std::vector<std::string>& actions() const { return session_.actions(); }
  int moves() const { return session_.moves(); }
  std::uint64_t dealNumber() const { return session_.dealNumber(); }
  bool CanUndo() const;
  bool CanRedo() const;
  bool CanHint() const;
  const CardList& hinted() const { return hinted_; }
  engine::GameObject* FindCard(const std::string& name) const;

 private:
  // One player action as the session keeps it: the move and the cards that went home after it.
  struct Step {
    freecell::model::Move move;
    std::vector<freecell::model::Move> automatic;
  };

  void Deal();
  // The deal's cards have landed: the clock runs.
  engine::Flow EndDeal();
  // Deals the number on the rules, the cards that go home at once played.
  void DealRules(std::uint64_t number);
  bool Resume();
  void Restart();
  // Undo of a restart: the game the restart set by comes back laid out as it was.
  void BringBackRestarted();
  void AskRestart();
  // The player's setting: cards that no line can need go home by themselves.
  static bool AutoMoveHome();
  // Plays the cards that go home by themselves, and the finish once every line is in order.
  std::vector<freecell::model::Move> PlayAutomatic();
  static std::string ActionText(const Step& step);
  std::optional<Step> ParseAction(const std::string& text);
  // Puts every card where the rules hold it; with `fly` the cards that move fly there, the
  // automatic ones home one after another.
  void LayOut(bool fly, const std::vector<freecell::model::Move>& automatic = {});
  engine::Vec3 SlotAt(const engine::ObjectRef& slot) const;
  float LineStep(int line) const;
  void LandFlights();
  engine::Flow CheckClear();

  void ShowAnswer();
  // Where a move puts its card: a line's top card or its slot, a cell, a foundation's top
  // card or its slot.
  engine::GameObject* Landing(const freecell::model::Move& m) const;
  void LightHint(const freecell::model::Move& m);
  void HideHint();
  void HideBanner();
  void ShowCounters();
  // Enter on the cursor's spot, and the rings of the cursor and of the card picked up.
  void KeyEnter();
  void ShowKeys();

  float cardZ = 0.01f;
  // The line's step where it fits; a card's height; the step that still shows a corner.
  cards::LineFan fan_{38, 123, 23};
  engine::ObjectRef card;
  std::array<engine::ObjectRef, freecell::model::kLines> line;
  std::array<engine::ObjectRef, freecell::model::kMaxCells> cell;
  std::array<engine::ObjectRef, freecell::model::kSuits> suit;  // S, D, C, H
  engine::ObjectRef modal, undoButton, redoButton, hintButton, hintCard, hintTarget, status_, banner_;
  engine::Sprite cardback;

  freecell::model::State model_, dealt_;
  freecell::model::Difficulty difficulty_ = freecell::model::Difficulty::Easy;
  cards::Session<Step> session_{"FreeCell", freecell::model::kLastDeal};
  bool ready_ = false;
  bool won_ = false;
  bool dealing_ = false;
  unsigned generation_ = 0;
  std::vector<engine::Tween> flights_;

  std::unique_ptr<freecell::model::Solver> hint_;
  double hintUntil_ = 0;
  CardList hinted_;

  cards::KeyCursor cursor_;
  std::optional<freecell::model::Card> picked_;  // the card Enter picked up
  engine::ObjectRef cursorRing_, pickedRing_, dragShadow_, dropTarget_;
  static constexpr float kPickedW = 96, kPickedH = 131;

  cards::ScreenFit fit_{freecell::TableLandscape(), cards::FingerTargets({}, cards::ClearDialogButtons()),
                        cards::BottomBar("RestartBottomButton", "StatusRow", "Banner")};
};
