/*
 * Puts an instance of a named UI template under a component's object, or hands back the child that
 * is already there, so that repeated calls do not stack copies.
 */
#include "cards/UiTemplate.h"

#include "platform/World.h"

namespace cards {

engine::GameObject* FillFromTemplate(const engine::Component& owner, const std::string& name) {
  engine::GameObject& host = owner.gameObject();
  engine::World& world = owner.world();
  engine::GameObject* tmpl = world.LoadTemplate(name);
  if (!tmpl) {
    world.platform().Log(std::string(owner.typeName()) + " " + host.Path() + ": no template '" + name +
                         "'; nothing is shown");
    return nullptr;
  }
  // The match is by the template object's own name, which need not be the name it was loaded by.
  if (engine::GameObject* there = host.FindChild(tmpl->name())) return there;
  engine::GameObject* made = world.Instantiate(*tmpl, host.position(), &host);
  // The instance keeps the template's layout inside its host, whatever the world position.
  if (made->rect() && tmpl->rect()) *made->rect() = *tmpl->rect();
  made->SetLocalPosition({0, 0, -0.001f});
  // Copied again after the position is set, so the template's rect values have the last word.
  if (made->rect() && tmpl->rect()) *made->rect() = *tmpl->rect();
  return made;
}

}  // namespace cards
