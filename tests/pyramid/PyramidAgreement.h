#pragma once
// The Pyramid table and its rules telling the same game. `ReadBack` builds the rules' state
// from what the table shows alone: its lists, its round counters, where its card objects lie
// and their flags. `Disagreement` compares that with the state the table keeps for its rules,
// and `AgreementWatch`, put on the table's object, does so in every frame.
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Components.h"
#include "platform/World.h"
#include "pyramid/Pyramid.h"
#include "pyramid/PyramidCard.h"
#include "pyramid/model/PyramidModel.h"

namespace pyramid_test {

// The state the table shows; `fault` gets what cannot be read back at all.
inline pyramid::model::State ReadBack(const Pyramid& t, std::string& fault) {
  using pyramid::model::RowCard;
  pyramid::model::State s;
  const auto card = [&fault](const std::string& name) {
    const std::optional<cards::Card> c = cards::Card::FromName(name);
    if (!c) fault += "'" + name + "' is no card; ";
    return c.value_or(cards::Card());
  };
  const auto cardsOf = [&card](const Pyramid::CardList& names) {
    std::vector<cards::Card> out;
    for (const std::string& n : names) out.push_back(card(n));
    return out;
  };

  // A pyramid card's column is where the deal laid it: 106 apart in the row, each row
  // starting 53 further left than the one above. The deal lays a row out left to right and
  // none of its cards can be taken before it lies there, so the cards it has not laid down
  // yet are the last of their row, and they will come face up in the bottom row only.
  const engine::GameObject* area = t.world().Find("MainCanvas/Pyramid");
  for (int k = 0; k < pyramid::model::kRows; ++k) {
    const Pyramid::CardList& row = t.row(k);
    auto& rules = s.rows[static_cast<std::size_t>(k)];
    std::size_t laid = 0;
    while (laid < row.size() && t.FindCard(row[laid])) ++laid;
    for (std::size_t i = 0; i < row.size(); ++i) {
      RowCard rc{card(row[i])};
      if (const engine::GameObject* o = t.FindCard(row[i])) {
        if (i >= laid) fault += row[i] + " lies on the table after a card the deal has not laid down; ";
        const float left = area ? area->position().x - 53.0f * static_cast<float>(k) : 0.0f;
        rc.column = static_cast<std::uint8_t>(std::lround((o->position().x - left) / 106.0f));
        rc.front = o->GetComponent<PyramidCard>()->front;
      } else {
        rc.column = static_cast<std::uint8_t>(k + 1 - static_cast<int>(row.size() - i));
        rc.front = k == pyramid::model::kRows - 1;
      }
      rules.push_back(rc);
    }
  }
  s.stock = cardsOf(t.stock());
  s.beside = cardsOf(t.beside());
  s.waste = cardsOf(t.waste());
  s.roundTimes = t.rounds();
  s.roundCount = t.round();
  for (const PyramidCard* c : t.world().FindObjectsOfType<PyramidCard>())
    if (c->selected()) {
      if (s.selected) fault += "two cards are selected; ";
      s.selected = card(c->gameObject().name());
    }
  return s;
}

// "" while the table and its rules tell the same game, else what differs.
inline std::string Disagreement(const Pyramid& t) {
  std::string fault;
  const pyramid::model::State shown = ReadBack(t, fault);
  if (!fault.empty()) return fault;
  const pyramid::model::State& rules = t.model();
  if (shown != rules) return "the rules hold\n" + rules.Text() + "but the table shows\n" + shown.Text();
  if (!t.ready() || t.flying() || t.dealing()) return fault;
  // The kept actions, played on the deal, are the game on the table once nothing flies.
  pyramid::model::State replayed = t.dealt();
  for (const std::string& action : t.actions()) {
    const std::optional<pyramid::model::Move> m = pyramid::model::ParseMove(replayed, action);
    if (!m) return "the kept action '" + action + "' is not one on the game they make";
    replayed.Apply(*m);
    replayed.selected.reset();
  }
  pyramid::model::State unselected = rules;
  unselected.selected.reset();
  if (replayed != unselected)
    return "the kept actions make\n" + replayed.Text() + "but the table holds\n" + unselected.Text();
  const engine::GameObject* turn = t.world().Find("MainCanvas/Deck/TurnButton");
  const engine::GameObject* restack = t.world().Find("MainCanvas/Deck/RestackButton");
  if (turn && turn->activeSelf() != rules.TurnShown())
    fault += "the turn button does not show as the rules say; ";
  if (restack && restack->activeSelf() != rules.RestackShown())
    fault += "the restack button does not show as the rules say; ";
  return fault;
}

// Compares the table with its rules in every frame; keeps the first difference, with the frame.
class AgreementWatch : public engine::ComponentOf<AgreementWatch> {
 public:
  static constexpr const char* kTypeName = "AgreementWatch";
  struct Record {
    std::string fault;
    int frames = 0;
  };

  explicit AgreementWatch(std::shared_ptr<Record> record) : record_(std::move(record)) {}

  void Update() override {
    ++record_->frames;
    if (!record_->fault.empty()) return;
    if (const Pyramid* t = gameObject().GetComponent<Pyramid>())
      if (std::string f = Disagreement(*t); !f.empty())
        record_->fault = "frame " + std::to_string(record_->frames) + ": " + f;
  }

 private:
  std::shared_ptr<Record> record_;
};

}  // namespace pyramid_test
