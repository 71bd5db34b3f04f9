#pragma once
// The home screen's statistics: a panel over the carousel with each game's and difficulty's
// figures (played, won, win rate, streaks, best time, fewest moves), opened by the statistics
// button and closed by its close button or a tap beside it.
#include <string>

#include "platform/Components.h"
#include "platform/Object.h"
#include "shell/Global.h"

class StatsPanel : public engine::ComponentOf<StatsPanel> {
 public:
  static constexpr const char* kTypeName = "StatsPanel";

  // Set in the scene: the panel (inactive while closed) and the object its figures fill.
  engine::ObjectRef panel;
  engine::ObjectRef grid;

  void Start() override;
  void SceneFields(engine::Fields& f) override;
  void Dump(engine::StateDump& d) override;

  void OnPressStatsButton();
  void OnPressStatsCloseButton();

  bool isOpen() const { return panel && panel->activeInHierarchy(); }

 private:
  void Build();
  void Fill();
  engine::Text* AddCell(const std::string& name, float x, float y, float width, bool bold);
};
