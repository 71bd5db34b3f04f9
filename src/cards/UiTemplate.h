#pragma once
// A piece of UI kept as a template and laid into a scene object that a table's scene places:
// the scene says where it goes, the template what it looks like.
#include <string>

#include "platform/Object.h"

namespace cards {

// An instance of the template `name` under `owner`'s object, laid out by the template's own
// rect inside it and just in front of it; null, with a logged line, when there is no such
// template or `owner`'s object holds one already (its child of the template's name is given).
engine::GameObject* FillFromTemplate(const engine::Component& owner, const std::string& name);

}  // namespace cards
