#pragma once
// The row under a table: the moves made ("Moves: 12"), the time played ("3:07") and, small
// and quiet, the deal's number ("Deal 1234567"). The table's scene places an object with this
// component where the row goes; its look is the template "TableStatus" (the texts "Moves",
// "Time" and "Deal").
#include <cstdint>
#include <string>

#include "platform/Components.h"
#include "platform/Object.h"

namespace cards {

class TableStatus : public engine::ComponentOf<TableStatus> {
 public:
  static constexpr const char* kTypeName = "TableStatus";

  void Start() override { Build(); }
  void Dump(engine::StateDump& d) override;

  void Show(int moves, double seconds);
  // Every deal shows its number, deal 0 too.
  void ShowDeal(std::uint64_t deal);

  // What the row shows now, for tests and the dump.
  std::string movesText() const;
  std::string timeText() const;
  std::string dealText() const;

 private:
  // Lays the template in on first use, so a table may show its counters before this starts.
  void Build();
  engine::CompRef<engine::Text> moves_, time_, deal_;
  bool built_ = false;
};

}  // namespace cards
