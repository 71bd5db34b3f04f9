#pragma once
// Where a finger would touch an object: a screen point inside it where it is the front-most
// hit (a plain picture inside it, like a card's image, counts as the object).
#include <optional>
#include <string>

#include "platform/Math.h"

namespace engine {

class World;
class GameObject;

// `ignoring` and what hangs under it are left out (the card being dragged onto the target).
std::optional<Vec2> FindScreenPoint(const World& world, const GameObject& target,
                                    const GameObject* ignoring = nullptr);

// An active object by scene path ("Deck/PileButton") or by a name only one active object
// bears ("H7"); null with the reason in `error` otherwise.
GameObject* FindTarget(const World& world, const std::string& name, std::string& error);

}  // namespace engine
