#pragma once
// The deal numbers the solver has proved winnable, per game and difficulty, that the build
// ships for "winnable deals only" (written by tools/winnable_deals.cpp into
// WinnableDeals.inc).
#include <cstdint>
#include <string>
#include <vector>

#include "shell/Global.h"

namespace shell {

// The proved deals of a game and difficulty; empty for a game the list does not know.
const std::vector<std::uint64_t>& WinnableDeals(const std::string& game, Global::eMode mode);

}  // namespace shell
