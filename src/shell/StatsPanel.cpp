/*
 * Lays out a table of statistics once and refills its texts from Keeper. Start hides the panel and
 * calls Build, which creates the cells under the grid and ends with Fill; each opening runs Fill
 * again before the panel shows. Build and Fill share no cell pointers. They meet in the object
 * names, made of figure, game and difficulty, so both must compose them alike.
 */
#include "shell/StatsPanel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "cards/PlayClock.h"
#include "platform/Registry.h"
#include "platform/World.h"
#include "shell/Audio.h"
#include "shell/Keeper.h"

namespace {

using Mode = Global::eMode;

// Build counts two difficulties with a literal 2 in its loops and column sums, so a further mode
// has to be added there too.
constexpr Mode kModes[] = {Mode::EASY, Mode::HARD};
// The position of each label is the row number that Figure switches on, so the order here and the
// cases there must match. A label added at the end without its own case would show the fewest
// moves.
constexpr const char* kFigures[] = {"Played",      "Won",       "Win rate",    "Streak",
                                    "Best streak", "Best time", "Fewest moves"};
constexpr float kLabelWidth = 220;
constexpr float kRowHeight = 46;
constexpr float kFontSize = 26;
const engine::Color kInk = engine::Color::FromBytes(52, 46, 38);
const engine::Color kQuiet = engine::Color::FromBytes(120, 110, 96);

const char* ModeLabel(Mode mode) { return mode == Mode::HARD ? "Hard" : "Easy"; }

// Win rate is rounded to a whole percent: 2 wins in 3 games give 66.67 and show as "67%". With no
// games played, or no record yet, a placeholder stands in for the number.
std::string Figure(int row, const shell::GameStats& s) {
  switch (row) {
    case 0:
      return std::to_string(s.played);
    case 1:
      return std::to_string(s.won);
    case 2:
      return s.played ? std::to_string(static_cast<int>(std::lround(s.winRate() * 100))) + "%"
                      : "\xe2\x80\x93";
    case 3:
      return std::to_string(s.streak);
    case 4:
      return std::to_string(s.bestStreak);
    case 5:
      return s.bestSeconds ? cards::PlayClock::Format(*s.bestSeconds) : "\xe2\x80\x93";
    default:
      return s.fewestMoves ? std::to_string(*s.fewestMoves) : "\xe2\x80\x93";
  }
}

// "Played" -> "Played", "Win rate" -> "WinRate": the cell's object name.
std::string Compact(const std::string& label) {
  std::string name;
  // The flag outlasts the skipped space and raises the letter after it, so "Fewest moves" becomes
  // "FewestMoves".
  bool upper = true;
  for (char c : label) {
    if (c == ' ') {
      upper = true;
      continue;
    }
    name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    upper = false;
  }
  return name;
}

}  // namespace

void StatsPanel::SceneFields(engine::Fields& f) {
  f.Field("panel", panel);
  f.Field("grid", grid);
}

void StatsPanel::Dump(engine::StateDump& d) {
  auto& f = d.Member("statsPanel");
  f.Value("isOpen", isOpen());
}

void StatsPanel::Start() {
  if (!panel) world().platform().Log("StatsPanel: no panel set");
  if (!grid || !grid->rect()) world().platform().Log("StatsPanel: no grid UI element set");
  if (panel) panel->SetActive(false);
  // Runs even when the grid is missing; Build then returns at once.
  Build();
}

// `x` and `y` run right and down from the grid's top left corner. The rect's own y grows upward,
// hence the minus sign: a cell at y 92 is anchored at -92.
engine::Text* StatsPanel::AddCell(const std::string& name, float x, float y, float width, bool bold) {
  engine::GameObject& cell = world().CreateObject(name, grid.get());
  cell.MakeRect();
  auto* rect = cell.rect();
  rect->anchorMin = rect->anchorMax = {0, 1};  // from the grid's top left
  rect->pivot = {0, 1};
  rect->anchoredPosition = {x, -y};
  rect->sizeDelta = {width, kRowHeight};
  auto& text = cell.AddComponent<engine::Text>();
  text.fontSize = kFontSize;
  text.color = kInk;
  text.bold = bold;
  return &text;
}

// One column a game and difficulty under a row of game names; one row a figure.
void StatsPanel::Build() {
  if (!grid || !grid->rect()) return;
  const float width = grid->RectSize().x;
  const auto& games = Global::games();
  // The width beside the labels is shared equally by every game and difficulty. With two games and
  // a grid 1020 wide, a column is (1020 - 220) / 4 = 200, so the second game starts at 620 and its
  // Hard column at 820.
  const float column = (width - kLabelWidth) / static_cast<float>(games.size() * 2);
  for (std::size_t g = 0; g < games.size(); ++g) {
    const float x = kLabelWidth + column * 2 * static_cast<float>(g);
    AddCell("Head" + games[g], x, 0, column * 2, true)->text = games[g];
    for (std::size_t m = 0; m < 2; ++m) {
      auto* head = AddCell("Head" + games[g] + ModeLabel(kModes[m]), x + column * static_cast<float>(m),
                           kRowHeight, column, false);
      head->text = ModeLabel(kModes[m]);
      head->color = kQuiet;
    }
  }
  for (int row = 0; row < static_cast<int>(std::size(kFigures)); ++row) {
    // Two header rows come first, so the first figure stands at 46 * 2 = 92.
    const float y = kRowHeight * static_cast<float>(row + 2);
    // The label cell is named by the figure alone, "Played", while value cells add game and
    // difficulty, which keeps the names Fill looks up distinct.
    auto* label = AddCell(Compact(kFigures[row]), 0, y, kLabelWidth, false);
    label->text = kFigures[row];
    label->align = engine::Text::Align::Left;
    for (std::size_t g = 0; g < games.size(); ++g)
      for (std::size_t m = 0; m < 2; ++m)
        AddCell(Compact(kFigures[row]) + games[g] + ModeLabel(kModes[m]),
                kLabelWidth + column * static_cast<float>(g * 2 + m), y, column, true);
  }
  Fill();
}

// Finds each cell by the name Build gave it and skips one that is not there, so a mismatch in
// names leaves a cell blank without a message.
void StatsPanel::Fill() {
  if (!grid) return;
  for (const auto& game : Global::games())
    for (const Mode mode : kModes) {
      const shell::GameStats stats = shell::Keeper::Stats(game, mode);
      for (int row = 0; row < static_cast<int>(std::size(kFigures)); ++row)
        if (engine::GameObject* cell = grid->FindChild(Compact(kFigures[row]) + game + ModeLabel(mode)))
          if (auto* text = cell->GetComponent<engine::Text>()) text->text = Figure(row, stats);
    }
}

void StatsPanel::OnPressStatsButton() {
  if (!panel || isOpen()) return;
  if (Audio* audio = Sound()) audio->playButtonSound();
  // Games may have been recorded since the last opening, so the figures are refreshed before the
  // panel becomes visible.
  Fill();
  panel->SetActive(true);
}

void StatsPanel::OnPressStatsCloseButton() {
  // isOpen is false without a panel, so this test also guards the access below.
  if (!isOpen()) return;
  if (Audio* audio = Sound()) audio->playButtonSound();
  panel->SetActive(false);
}

namespace {
const engine::RegisterComponent<StatsPanel> registerStatsPanel{
    {"OnPressStatsButton", &StatsPanel::OnPressStatsButton},
    {"OnPressStatsCloseButton", &StatsPanel::OnPressStatsCloseButton},
};
}  // namespace
