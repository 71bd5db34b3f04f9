#pragma once
// The look of a hint, one for both tables: a white glow (the ui set's "hint") around what the
// hint lights, swelling once as it appears, so that a hinted card never reads as a selected
// one (the steady gold frame). Each table keeps its own light objects and places them.
#include "platform/Object.h"

namespace cards {

// Gives `light`, already placed and shown by its table, the hint's look and its pulse.
void LookLikeAHint(const engine::Component& table, engine::GameObject& light);

}  // namespace cards
