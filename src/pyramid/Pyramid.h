#pragma once
// The Pyramid table: the seven rows, the stock, the card beside it and the waste (the truth
// of the game), the deal, the stock turns and restacks within the round limit, the selection
// of kings and pairs that make 13, the uncovering of the cards they leave bare, the clear
// dialog and the restart. The scene mirrors the lists with one card object per card that is
// dealt or turned.
//
// The rules themselves are asked of a plain-value state of the game that the table keeps
// beside its lists: what a tap on a card does, what the stock's buttons do, which cards a
// removal turns up and whether the pyramid is cleared. The table changes that state with the
// rules' own moves at the moment it changes its lists, so the two always tell the same game.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cards/KeyCursor.h"
#include "cards/ScreenFit.h"
#include "cards/Session.h"
#include "platform/Flow.h"
#include "platform/Keys.h"
#include "platform/Object.h"
#include "platform/Resources.h"
#include "platform/Tween.h"
#include "pyramid/PyramidLandscape.h"
#include "pyramid/model/PyramidHint.h"
#include "pyramid/model/PyramidModel.h"

class PyramidCard;

class Pyramid : public engine::ComponentOf<Pyramid>, public engine::IKeyHandler {
 public:
  static constexpr const char* kTypeName = "Pyramid";
  static constexpr int kRows = 7;
  using CardList = std::vector<std::string>;

  // The selection. A slot whose card has been destroyed since compares empty.
  engine::ObjectRef firstSelectCard;
  engine::ObjectRef secondSelectCard;  // only while a pair is being summed

  Pyramid();
  // A copy is a fresh table: its rows are its own lists.
  Pyramid(const Pyramid&) : Pyramid() {}
  Pyramid& operator=(const Pyramid&) = delete;

  void Start() override;
  // The clock, the hint's search, the counters and what the undo and hint buttons allow.
  void Update() override;
  // A game left in progress keeps its time played.
  void OnDestroy() override;
  void Dump(engine::StateDump& d) override;

  // Keys: Ctrl+Z undo, Ctrl+Shift+Z or Ctrl+Y redo, H hint, N or F2 a new deal; the arrows move the cursor,
  // Enter or Space taps the cursor's card or presses the stock's button, Escape lets go of the selected card.
  // The table hears keys before the home button does.
  bool OnKey(const engine::KeyEvent& e) override;
  int keyPriority() const override { return 1; }

  // Shuffles and deals; returns at once, the deal goes on by itself.
  engine::Flow PlayCards();

  // The stock's buttons.
  void OnPressTurnButton();
  void OnPressRestackButton();

  // Sums the two selected cards: 13 removes both, anything else moves the selection on.
  void CheckTotal();
  // Takes a card off the table and turns up the pyramid cards it leaves uncovered. The rules'
  // move that removes it (a king, or a pair) has been played already.
  void RemoveCard(engine::GameObject& select);
  // Shows the clear dialog once the rows are empty.
  engine::Flow CheckClear();

  void OnPressRestartButton();
  void OnPressRestartModalButton();
  // The clear dialog's "Replay this deal": the same deal again, from its start.
  void OnPressReplayDealButton();

  // Takes back the last player action: a removal, a turn or a restack; or, before the first
  // action of a deal, the restart that dealt it over a game with actions.
  void OnPressUndoButton();
  // Gives back what Undo took back last, until a new action.
  void OnPressRedoButton();
  bool CanRedo() const;
  // Lights one good move for about a second, or says that no win is left.
  void OnPressHintButton();
  // Nothing moves, deals or waits in the dialog, and there is an action to take back.
  bool CanUndo() const;
  // The object the key cursor is on; empty before the first key.
  std::string cursorSpot() const { return cursor_.where(); }
  // The spots the key cursor visits: the face-up pyramid cards, the card beside the stock,
  // the waste's top and the stock's button.
  std::vector<cards::KeyCursor::Spot> KeySpots() const;
  bool CanHint() const;

  // Read access for the cards, the state dump and tests.
  const CardList& row(int k) const { return *pyramidCard[static_cast<std::size_t>(k)]; }
  const CardList& stock() const { return *deckCardBack; }
  const CardList& beside() const { return deckCardFront; }
  const CardList& waste() const { return trashCard; }
  int rounds() const { return roundTimes; }
  int round() const { return roundCount; }
  // The scene start found everything the table needs.
  bool ready() const { return ready_; }
  // The deal is still creating card objects.
  bool dealing() const { return dealing_; }
  // The card object of a name on this table, or null.
  engine::GameObject* FindCard(const std::string& name) const;
  // The rules' state of the game on this table, for tests: it tells what the lists, the
  // round counters and the cards' flags show.
  const pyramid::model::State& model() const { return model_; }
  // The game as this deal dealt it, and the player's actions as kept: played on it they give
  // `model()`.
  const pyramid::model::State& dealt() const { return dealt_; }
  const std::vector<std::string>& actions() const { return session_.actions(); }
  // One per player action: a removal, a turn, a restack; an undo takes one back.
  int moves() const { return session_.moves(); }
  double seconds() const { return session_.seconds(); }
  std::uint64_t dealNumber() const { return session_.dealNumber(); }
  // What the hint lights now ("SA", "TurnButton"), empty when it lights nothing.
  const std::vector<std::string>& hinted() const { return hinted_; }
  // Cards are flying: to the waste, or back where an undo puts them.
  bool flying() const;

 private:
  friend class PyramidCard;  // carries out a tap's move on the selection

  void GenerateDeck(std::uint64_t dealNumber);
  engine::Task<> DealCard();
  engine::Flow TurnDeckCard();
  // What the rules make of a tap on the named card; none when it does nothing.
  std::optional<pyramid::model::Move> TapMove(const std::string& name) const;
  // The rules' state follows a move the table carries out.
  void Play(const pyramid::model::Move& m) { model_.Apply(m); }
  // The rules show the card face up in row k.
  bool FaceUpInRules(std::size_t k, const std::string& name) const;
  // Sets the waste cards' depths by their order: the top in front, one step per card.
  void LayWaste();
  // Every face-down pyramid card that the rules show face up now (the last card of the next
  // row resting on it has gone) turns up.
  void UncoverCards();
  // What the ad controller runs once the restart's interstitial is over.
  void Restart();
  void AskRestart();
  // Empties every list, the rules' state and the table's cards.
  void ClearTable();
  // Deals the shuffled deck into the rows and the stock, lists and rules alike.
  bool DealLists();
  // Deals the kept game's number and plays its actions on the rules at once, then lays the
  // table out; false when there is none or it was set aside.
  bool Resume();

  // A player action was made: it is kept for undo and in the save.
  void Recorded(const pyramid::model::Move& m);
  // Undo of a restart: the game the restart set by comes back laid out as it was.
  void BringBackRestarted();
  // Lays the lists and the card objects out as the rules' state holds them. With `fly`, cards
  // that come back fly to their places over 0.1 s.
  void ShowRules(bool fly);
  // Undo (forward false) and Redo of one move, laid out again.
  void Retrace(const pyramid::model::Move& m, bool forward);
  void PlaceCard(const std::string& name, const char* place, engine::GameObject& parent, engine::Vec3 spot,
                 engine::Vec3 flyFrom, bool front, bool fly);
  // A player action does not wait for the cards an undo sends back: they land at once.
  void LandUndoFlights();
  // After the screen changed: the cards in flight stop where they are and fly on to their
  // places in the new arrangement.
  void FlyOnToNewPlaces();
  engine::Vec3 RowSpot(int row, int column) const;
  engine::Vec3 BesideSpot() const;
  engine::Vec3 WasteSpot(std::size_t index, std::size_t count) const;

  // Lights the hint's move, or says that no win is left.
  void ShowAnswer();
  // What a move lights: its card (and the chosen partner of a pair), or the stock's button.
  static std::vector<std::string> HintNames(const pyramid::model::Move& m);
  void LightHint(const std::vector<std::string>& names);
  void HideHint();
  bool RemovalLeft() const;
  void CheckGameOver();
  void ShowCounters();
  void HideBanner();

  std::array<std::string, 4> mark{"S", "D", "C", "H"};
  std::array<std::string, 13> number{"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
  int roundTimes = 0;
  int roundCount = 1;
  float cardZ = 0.01f;
  float pyramidCardOffsetX = 106.0f;
  float pyramidCardOffsetY = 70.0f;
  float deckCardX = 53.0f;
  engine::ObjectRef card;
  engine::ObjectRef pyramid;
  engine::ObjectRef deck;
  engine::ObjectRef trash;
  engine::ObjectRef turnButton;
  engine::ObjectRef restackButton;
  engine::ObjectRef modal;
  engine::Sprite cardback;
  std::array<CardList*, kRows> pyramidCard{};
  CardList pyramidCard0, pyramidCard1, pyramidCard2, pyramidCard3, pyramidCard4, pyramidCard5, pyramidCard6;
  // The shuffled deck; after the deal the stock is this same list, until a restack.
  std::shared_ptr<CardList> deckCard;
  std::shared_ptr<CardList> deckCardBack = std::make_shared<CardList>();
  CardList deckCardFront;
  CardList trashCard;

  // The rules' state: the same game as the lists above, with each pyramid card's column as
  // dealt and whether it lies face up, the round counters and the selection.
  pyramid::model::State model_;
  pyramid::model::State dealt_;
  pyramid::model::Difficulty difficulty_ = pyramid::model::Difficulty::Easy;

  bool ready_ = false;
  bool dealing_ = false;
  // Counts deals: a flow that a restart overtook sees a newer one and ends untouched.
  unsigned generation_ = 0;
  // The card now flying from beside the stock to the waste.
  engine::Tween turnFlight_;
  // Cards flying back where an undo put them.
  std::vector<engine::Tween> undoFlights_;

  // The game as the player made it: the deal, the actions, the clock, the win.
  cards::Session<pyramid::model::Move> session_{"Pyramid"};
  bool won_ = false;
  bool checkOver_ = false;

  // The hint's search, stepped once a frame until it answers.
  pyramid::model::HintSearch hint_;
  double hintUntil_ = 0;
  std::vector<std::string> hinted_;

  engine::ObjectRef redoButton;
  engine::ObjectRef undoButton, hintButton, stockCount, passesLeft;
  std::array<engine::ObjectRef, 2> hintFrames;
  engine::ObjectRef status_, banner_;
  cards::KeyCursor cursor_;
  engine::ObjectRef cursorRing_;
  cards::ScreenFit fit_{pyramid::TableLandscape(),
                        cards::FingerTargets({"MainCanvas/Deck/TurnButton", "MainCanvas/Deck/RestackButton"},
                                             cards::ClearDialogButtons()),
                        cards::BottomBar("RestartButton", "StatusRow", "")};
};
