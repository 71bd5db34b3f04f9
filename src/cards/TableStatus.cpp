/*
 * Fills the status row from its template and writes the counters into the row's texts. Show and
 * ShowDeal both call Build first, so they may run before Start; built_ makes the later calls
 * return at once. A text that the template lacks leaves its reference empty, and writes and reads
 * then pass over that part.
 */
#include "cards/TableStatus.h"

#include "cards/PlayClock.h"
#include "cards/UiTemplate.h"
#include "platform/Fields.h"
#include "platform/Registry.h"
#include "platform/World.h"

namespace cards {
namespace {

engine::CompRef<engine::Text> TextOf(engine::GameObject* row, const char* child) {
  engine::GameObject* o = row ? row->FindChild(child) : nullptr;
  return engine::CompRef<engine::Text>(o ? o->GetComponent<engine::Text>() : nullptr);
}

// An empty reference reads as an empty string, so the dump has its three values even for a row
// that was never built.
std::string Read(const engine::CompRef<engine::Text>& t) { return t ? t->text : std::string(); }

}  // namespace

void TableStatus::Build() {
  if (built_) return;
  // Set before the template is laid in, so that a failed attempt is not repeated, with its log
  // line, at each Show.
  built_ = true;
  engine::GameObject* row = FillFromTemplate(*this, "TableStatus");
  moves_ = TextOf(row, "Moves");
  time_ = TextOf(row, "Time");
  deal_ = TextOf(row, "Deal");
  // A null row is left out here because FillFromTemplate has logged that case itself.
  if (row && (!moves_ || !time_ || !deal_))
    world().platform().Log(
        "TableStatus: the template lacks a Text 'Moves', 'Time' or 'Deal'; that part stays blank");
}

void TableStatus::Show(int moves, double seconds) {
  Build();
  const std::string m = "Moves: " + std::to_string(moves);
  const std::string t = PlayClock::Format(seconds);
  // The page draws a frame again only when something in it changed.
  if (engine::Text* text = moves_.get(); text && text->text != m) text->text = m;
  if (engine::Text* text = time_.get(); text && text->text != t) text->text = t;
}

void TableStatus::ShowDeal(std::uint64_t deal) {
  Build();
  if (engine::Text* text = deal_.get()) text->text = "Deal " + std::to_string(deal);
}

std::string TableStatus::movesText() const { return Read(moves_); }
std::string TableStatus::timeText() const { return Read(time_); }
std::string TableStatus::dealText() const { return Read(deal_); }

void TableStatus::Dump(engine::StateDump& d) {
  auto& f = d.Member("status");
  f.Value("moves", movesText());
  f.Value("time", timeText());
  f.Value("deal", dealText());
}

namespace {
const engine::RegisterComponent<TableStatus> registerTableStatus;
}

}  // namespace cards
