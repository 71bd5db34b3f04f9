#include "cards/Table.h"

namespace cards {

void Log(const engine::Component& table, const std::string& line) {
  table.world().platform().Log(std::string(table.typeName()) + ": " + line);
}

engine::GameObject* Require(const engine::Component& table, engine::GameObject* found,
                            const std::string& what) {
  if (!found) Log(table, "the scene has no " + what + "; the table is not set up");
  return found;
}

engine::GameObject* RequireObject(const engine::Component& table, const std::string& path) {
  return Require(table, table.world().Find(path), "object '" + path + "'");
}

engine::GameObject* RequireClearDialog(const engine::Component& table) {
  engine::GameObject* alert = RequireObject(table, "AlertCanvas");
  engine::GameObject* dialog =
      alert ? Require(table, alert->FindChild("Modal"), "object 'AlertCanvas/Modal'") : nullptr;
  if (!dialog || !Require(table, dialog->FindChild("Panel"), "object 'AlertCanvas/Modal/Panel'"))
    return nullptr;
  return dialog;
}

engine::Sprite GetSprite(const engine::Component& table, const std::string& fileName,
                         const std::string& spriteName) {
  for (const engine::Sprite& sprite : engine::Resources::Get().LoadAll(fileName))
    if (sprite && sprite->name == spriteName) return sprite;
  Log(table, "no sprite '" + spriteName + "' in the set '" + fileName + "'; that image stays empty");
  return nullptr;
}

engine::GameObject* MakeCardObject(const engine::Component& table, const engine::ObjectRef& cardTemplate,
                                   const std::string& name, engine::Vec3 at, engine::GameObject& parent) {
  engine::GameObject* tmpl = cardTemplate.get();
  if (!tmpl) {
    Log(table, "the card template is gone; no card " + name);
    return nullptr;
  }
  engine::GameObject* made = table.world().Instantiate(*tmpl, at, &parent);
  made->SetName(name);
  return made;
}

std::optional<engine::Tween> PopUpClearDialog(const engine::Component& table,
                                              const engine::ObjectRef& modal) {
  engine::GameObject* dialog = modal.get();
  engine::GameObject* panel = dialog ? dialog->FindChild("Panel") : nullptr;
  if (!dialog || !panel) {
    Log(table, "the clear dialog is gone; the cleared table shows nothing");
    return std::nullopt;
  }
  dialog->SetActive(true);
  panel->SetLocalScale({0, 0, 0});
  return table.world().tweens().Scale(*panel, {1, 1, 1}, 0.2f);
}

}  // namespace cards
