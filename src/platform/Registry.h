#pragma once
// Component types by name, for scene files, and their button handlers by name.
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/Object.h"

namespace engine {

struct ComponentType {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  std::map<std::string, std::function<void(Component&)>, std::less<>> handlers;
};

class ComponentRegistry {
 public:
  static ComponentRegistry& Get();
  void Add(ComponentType type);
  const ComponentType* Find(std::string_view name) const;
  std::vector<std::string> Names() const;

 private:
  std::map<std::string, ComponentType, std::less<>> types_;
};

// Registers T under T::kTypeName with its button handlers: {{"OnPressX", &T::OnPressX}}.
template <class T>
struct RegisterComponent {
  RegisterComponent(std::initializer_list<std::pair<const char*, void (T::*)()>> handlers = {}) {
    ComponentType type{T::kTypeName, [] { return std::make_unique<T>(); }, {}};
    for (const auto& handler : handlers) {
      auto method = handler.second;  // a plain variable: clang 14 cannot capture a structured binding
      type.handlers.emplace(handler.first, [method](Component& c) { (static_cast<T&>(c).*method)(); });
    }
    ComponentRegistry::Get().Add(std::move(type));
  }
};

}  // namespace engine
