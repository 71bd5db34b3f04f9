#pragma once
// The Klondike table: the pile lists (the truth of the game), the deal, the stock and the
// waste, the move rules, the animated moves, the tap-to-move search, the finish of a won game
// and the restart. The scene mirrors the lists with one card object per dealt or turned card.
// Beside the lists the table keeps the game as plain values (klondike::model::State) and
// plays every move on it at the moment the lists change: the rules, the choice of a drop's
// and a tap's target, the stock's turns, which card comes face up and the clear are all
// answered by it, and the cards' flags are set from it.
//
// Beside the rules it keeps what a player expects of a table: every action can be taken back
// (undo), a hint lights one good move, a dragged card shows where it would land, the stock
// shows its count, the row under the table the moves and the time, and the game is saved
// after every action and resumed when the table opens again.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cards/KeyCursor.h"
#include "cards/LineFan.h"
#include "cards/ScreenFit.h"
#include "cards/Session.h"
#include "klondike/KlondikeLandscape.h"
#include "klondike/KlondikeRests.h"
#include "klondike/model/KlondikeHint.h"
#include "klondike/model/KlondikeModel.h"

#include "platform/Components.h"
#include "platform/Flow.h"
#include "platform/Keys.h"
#include "platform/Object.h"
#include "platform/Tween.h"

class Audio;
class KlondikeCard;

class Klondike : public engine::ComponentOf<Klondike>, public engine::IKeyHandler {
 public:
  static constexpr const char* kTypeName = "Klondike";
  using CardList = std::vector<std::string>;

  // True while the deal, a move or the finish runs: the cards ignore drags and taps.
  bool isMoving = false;
  // True once the game is won, until the next deal ends.
  bool isCleared = false;

  void Start() override;
  void Update() override;
  // A game left in progress keeps its time played.
  void OnDestroy() override;
  void Dump(engine::StateDump& d) override;

  // Keys: Ctrl+Z undo, Ctrl+Shift+Z or Ctrl+Y redo, H hint, N or F2 a new deal; the arrows move the cursor,
  // Enter or Space picks the cursor's card up (with those on it) and puts it on the cursor's pile, Escape
  // lets go of it. The table hears keys before the home button does.
  bool OnKey(const engine::KeyEvent& e) override;
  int keyPriority() const override { return 1; }

  // Starts the shuffle and the deal and returns at once.
  engine::Flow PlayCards();

  // The move rules: may a card go onto the empty line n; may `select` go onto `target`.
  bool CheckLineStackable(int n) const;
  bool CheckCardStackable(const engine::GameObject& select, const engine::GameObject& target) const;
  // The move a drop of `select` starts, from what lies under the pointer (front-most first),
  // and where that finds none, from the pile the card covers most; none when the card goes
  // back.
  std::optional<klondike::model::Move> DropMove(const engine::GameObject& select,
                                                std::span<const klondike::model::DropHit> hits) const;

  // The moves, started and not awaited.
  engine::Flow MoveToSuit(engine::GameObject& select);
  engine::Flow MoveToLine(engine::GameObject& select, int n);
  engine::Flow MoveToCard(engine::GameObject& select, engine::GameObject& target);
  // Tap-to-move: the first place that fits, or a shake with the error sound.
  engine::Flow AutoMove(engine::GameObject& select);
  // Starts the flight of a move to a foundation, a line or a card; false for any other move,
  // or a card to go onto that has no object.
  bool StartMove(engine::GameObject& select, const klondike::model::Move& move);
  // Brings every shaking card to rest at once. A shake moves its card along the world's x,
  // so whatever moves cards (a move, a drag, another shake) ends the shakes first: otherwise
  // a shaking card would stay behind while the card under it goes, or a card put onto it, or
  // shaken over it, would come to rest askew.
  void FinishShakes();

  void OnPressPileButton();
  void OnPressRestackButton();
  void OnPressRestartBottomButton();
  void OnPressRestartModalButton();
  // Takes the last player action back, its cards flying home; refused while anything moves,
  // during the deal, the finish and the dialog, and with nothing to take back.
  void OnPressUndoButton();
  // Gives back what Undo took back last, until a new action; refused as Undo is.
  void OnPressRedoButton();
  // Lights one good move (the card and where it goes) for about a second; the search behind
  // it runs over the next frames.
  void OnPressHintButton();
  // The clear dialog's "Replay this deal": a restart that deals the same number again.
  void OnPressReplayDealButton();

  // While a card is dragged: its shadow, and the pile a drop now would start `move` onto.
  void ShowDrag(const engine::GameObject& dragged, const std::optional<klondike::model::Move>& move);
  void HideDrag();

  // Undo takes the last action back, or a restart made over a game with actions before the
  // new deal has one.
  bool CanUndo() const;
  bool CanRedo() const;
  // The object the key cursor is on; empty before the first key.
  std::string cursorSpot() const { return cursor_.where(); }
  // The spots the key cursor visits: the stock, the waste's top, each foundation, each
  // line's face-up cards or its empty slot.
  std::vector<cards::KeyCursor::Spot> KeySpots() const;
  // Moves counted: one per player action (a move, a stock turn, a restack); an undo takes one
  // back. They are the actions the save holds.
  int moves() const { return session_.moves(); }
  const std::vector<std::string>& actions() const { return session_.actions(); }
  std::uint64_t dealNumber() const { return session_.dealNumber(); }
  double secondsPlayed() const { return session_.seconds(); }
  bool hintShown() const;
  bool hintSearching() const { return hint_.busy(); }
  const klondike::model::HintSearch& hint() const { return hint_; }

  // Read access for the card component, the state dump and tests.
  const CardList& stock() const { return *deckCardBack; }
  const CardList& waste() const { return deckCardFront; }
  const CardList& foundation(const std::string& m) const;
  const CardList& tableau(int k) const;
  const std::array<std::string, 13>& ranks() const { return number; }
  bool ready() const { return ready_; }
  // The game as the table's model holds it; it agrees with the lists and the cards' flags.
  const klondike::model::State& model() const { return model_; }
  // The game as this deal dealt it: the kept actions played on it give `model()`.
  const klondike::model::State& dealt() const { return dealt_; }
  // The card object of a name on this table, or null.
  engine::GameObject* FindCard(const std::string& name) const;

 private:
  // One player action as undo takes it back.
  struct Step {
    klondike::model::Move move;
    klondike::model::Undo undo;
  };
  // A card flying back where an undo put it.
  struct Flight {
    engine::ObjectRef card;
    engine::Vec3 at;
    engine::Tween tween;
  };

  void GenerateDeck(std::uint64_t dealNumber);
  // Deals the model (and the deal it keeps) from deckCard's names; an empty model, and false,
  // when they are not a deck.
  bool DealModel();
  // A player's action: the model plays it and the game keeps it, in the order the player
  // acts, whatever still flies. An action that changes nothing is not one.
  klondike::model::Undo Act(const klondike::model::Move& move);
  // Takes the last action back, or with `redo` plays the next one taken back again: the model
  // reverts or replays it and the table is laid out anew, the cards flying to their places.
  engine::Flow Retrace(bool redo);
  // Where every card on the table rests after the deal and the actions kept: the places the
  // moves give them, worked out from the model alone.
  klondike::CardRests Rests() const;
  // The steps line k has room for on this screen with `cards` cards, `faceDown` of them backs.
  cards::LineSteps FitLine(std::size_t k, int faceDown, int cards) const;
  // Writes the lists from the model and sends every card object to its rest, flying or at
  // once; the tween the last flight ends with.
  engine::Tween LayOut(bool fly);
  // A player's action does not wait for the cards an undo sends back: they land at once.
  void LandUndoFlights();
  // Deals the kept game's number and plays its actions on the model, then lays the table out
  // at once; false (the table empty again) when there is none or it was set aside.
  bool Resume();
  // Empties the table: lists, model, cards, history; every flow of the old game ends.
  void Clear();
  // The game ends and its statistics count it: a win, or a game given up after an action.
  void EndGame(bool won);
  Audio* Sounds() const;
  // Lights the hint's answer, and says so when the game is lost.
  void ShowAnswer();
  void ShowHint(const klondike::model::Move& move);
  void HideHint();
  // Lays a lit frame over a card (and the cards on it) or a slot.
  void Light(engine::ObjectRef& frame, const engine::GameObject& over, int cards);
  void RefreshControls();
  engine::Task<> DealCard();
  void DealFromPile();
  // The bookkeeping of a move: the model plays it, and the names it moved leave their list
  // for `list` in the same order; the cards show the flags the model gave them.
  void RefreshCard(engine::GameObject& select, CardList& list, const klondike::model::Move& move);
  // Plays a move on the model and shows its flags on the cards it touched that stay on the
  // table; what Undo needs tells which names moved.
  klondike::model::Undo Play(const klondike::model::Move& move);
  // The list of a pile as the model numbers its piles.
  CardList& ListOf(int pile);
  // Sets a card's flags to what the model holds for it.
  void ShowFlags(KlondikeCard& c) const;
  // MoveToSuit, playing `move` on the model: the card's own move, or a move onto the
  // foundation card that MoveToCard was given.
  engine::Flow FlyToSuit(engine::GameObject& select, klondike::model::Move move);
  // The flight of a move: the move is played at once and the card flies over `onto`, `below`
  // lower, landing on it `depth` cards deep (or as deep as `deepAs` is long when it lands).
  engine::Flow Fly(engine::GameObject& select, CardList& list, klondike::model::Move move,
                   engine::ObjectRef onto, float below, std::size_t depth, const CardList* deepAs);
  engine::Flow CheckClear();
  // What the ad controller runs once the restart's interstitial is over.
  void Restart();
  // The card component of an object, or null with a logged error.
  KlondikeCard* CardOf(engine::GameObject* object) const;
  // Ends a move: the clear check releases the table or runs the finish.
  void EndMove();
  // Enter on the cursor's spot, and the rings of the cursor and of the card picked up.
  void KeyEnter();
  // Undo of a restart: the game the restart set by comes back laid out as it was.
  void BringBackRestarted();
  // Nothing moves, deals, waits in the dialog or is dragged: Undo and Redo may act.
  bool Settled() const;
  void ShowKeys();
  // Brings the lines' cards, over the next frames, to where their steps put them now: a
  // line that would reach the bar closes up, one that has room again opens out. Nothing
  // moves while a move, the deal or a drag places cards itself. True while a card glides.
  bool SettleLines(double dt);
  // From the centre of `first` to the centre of the last of the `cards` lying from it down
  // its line; 0 for a card alone or one on no line.
  float RunSpan(const engine::GameObject& first, int cards) const;
  // How many cards a move of the card carries: it and those on it in its line.
  int RunOf(cards::Card c) const;
  // Where a move puts its card: a line's slot, the card it goes onto, or a foundation (with
  // `onTop` its top card when it has one, else its slot).
  engine::GameObject* Landing(const klondike::model::Move& move, bool onTop);

  std::array<std::string, 4> mark{"S", "D", "C", "H"};
  std::array<std::string, 13> number{"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
  float cardZ = 0.01f;
  float moveCardZ = 1.0f;
  float shakeCardX = 3.0f;
  float deckCardX = 53.0f;
  float deckCardOffsetX = 40.0f;
  float lineCardOffsetY = 45.0f;
  engine::ObjectRef card;
  engine::ObjectRef deck;
  engine::ObjectRef pileButton;
  engine::ObjectRef modal;
  std::map<std::string, engine::ObjectRef> suit;
  std::array<engine::ObjectRef, 7> line;
  engine::Sprite cardback;
  // The shuffled deck; after the deal the stock is this same list, until a restack.
  std::shared_ptr<CardList> deckCard;
  std::shared_ptr<CardList> deckCardBack = std::make_shared<CardList>();
  CardList deckCardFront;
  std::map<std::string, CardList*> suitCard;
  CardList suitCardS, suitCardD, suitCardC, suitCardH;
  std::array<CardList*, 7> lineCard{};
  CardList lineCard0, lineCard1, lineCard2, lineCard3, lineCard4, lineCard5, lineCard6;

  // The game as plain values, played move for move with the lists, and as it was dealt.
  klondike::model::State model_;
  klondike::model::State dealt_;

  // Set once the scene start found everything the table needs.
  bool ready_ = false;
  // Counts deals: a flow that a restart overtook sees a newer one and ends untouched.
  unsigned generation_ = 0;
  // This deal's game is won: the stock and the waste take no more presses. Unlike
  // `isCleared`, which lasts until the next deal ends, it ends when the next deal begins.
  bool won_ = false;

  // The game as the player made it: the deal, the actions, the clock, the win.
  cards::Session<Step> session_{"Klondike"};
  std::vector<Flight> undoFlights_;
  std::vector<engine::ObjectRef> undoGhosts_;
  klondike::model::HintSearch hint_;
  double hintUntil_ = -1;
  bool hintLit_ = false;
  engine::ObjectRef redoButton_;
  engine::ObjectRef undoButton_, hintButton_, stockCount_, status_, banner_;
  engine::ObjectRef hintCard_, hintTarget_, dropTarget_, dragShadow_;
  cards::KeyCursor cursor_;
  std::optional<cards::Card> picked_;  // the card Enter picked up
  engine::ObjectRef cursorRing_, pickedRing_;
  cards::ScreenFit fit_{
      klondike::TableLandscape(),
      cards::FingerTargets({"MainCanvas/Wrapper/Deck/PileButton", "MainCanvas/Wrapper/Deck/RestackButton"},
                           cards::ClearDialogButtons()),
      cards::BottomBar("RestartBottomButton", "StatusRow", "Banner")};
  cards::LineFan fan_;
  std::array<cards::LineSteps, 7> lineSteps_{};
  double settledAt_ = 0;
};
