/*
 * Holds the component types in one map that is built on first use, so a static RegisterComponent
 * can add to it whatever the order of static initialisation; adding a name again replaces its
 * type.
 */
#include "platform/Registry.h"

namespace engine {

ComponentRegistry& ComponentRegistry::Get() {
  static ComponentRegistry registry;
  return registry;
}

void ComponentRegistry::Add(ComponentType type) {
  // Copied out first because the next line moves from `type`.
  std::string name = type.name;
  types_.insert_or_assign(std::move(name), std::move(type));
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : &it->second;
}

std::vector<std::string> ComponentRegistry::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, type] : types_) names.push_back(name);
  return names;
}

}  // namespace engine
