#pragma once
// The state of a run as JSON: scene, time, Global, sounds, log, the links opened, every
// object by path, and what the game's components add (the tables' piles, the cards' flags).
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/World.h"

nlohmann::json DumpState(const engine::World& world, const std::vector<std::string>& sounds,
                         const std::vector<std::string>& log,
                         const std::vector<std::string>& openedUrls = {});
// The dump as its file holds it: indented, with any invalid UTF-8 replaced, never failing.
std::string DumpText(const nlohmann::json& state);
