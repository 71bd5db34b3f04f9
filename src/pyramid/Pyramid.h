#pragma once
// The Pyramid table: the seven rows, the stock, the card beside it and the waste (the truth
// of the game), the deal, the stock turns and restacks within the round limit, the selection
// of kings and pairs that make 13, the uncovering of the cards they leave bare, the clear
// dialog and the restart. The scene mirrors the lists with one card object per card that is
// dealt or turned.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/Flow.h"
#include "platform/Object.h"
#include "platform/Resources.h"
#include "platform/Tween.h"

class PyramidCard;

class Pyramid : public engine::ComponentOf<Pyramid> {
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
  void Dump(engine::StateDump& d) override;

  // Shuffles and deals; returns at once, the deal goes on by itself.
  engine::Flow PlayCards();

  // The stock's buttons.
  void OnPressTurnButton();
  void OnPressRestackButton();

  // Sums the two selected cards: 13 removes both, anything else moves the selection on.
  void CheckTotal();
  // Takes a card off the table and turns up the pyramid cards it leaves uncovered.
  void RemoveCard(engine::GameObject& select);
  // Shows the clear dialog once the rows are empty.
  engine::Flow CheckClear();

  void OnPressRestartButton();
  void OnPressRestartModalButton();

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
  // The name is the waste's top card, the only waste card a tap reaches.
  bool IsWasteTop(const std::string& name) const;
  // The card object of a name on this table, or null.
  engine::GameObject* FindCard(const std::string& name) const;

 private:
  void GenerateDeck();
  engine::Task<> DealCard();
  engine::Flow TurnDeckCard();
  int ConvertToInt(const std::string& str) const;
  // Sets the waste cards' depths by their order: the top in front, one step per card.
  void LayWaste();
  // Every face-down pyramid card that no card of the next row rests on any more turns up.
  void UncoverCards();
  // What the ad controller runs once the restart's interstitial is over.
  void Restart();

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

  bool ready_ = false;
  bool dealing_ = false;
  // Counts deals: a flow that a restart overtook sees a newer one and ends untouched.
  unsigned generation_ = 0;
  // The card now flying from beside the stock to the waste.
  engine::Tween turnFlight_;
};
