#pragma once
// Lays the active UI children of its object out in a row, left to right in child order,
// `spacing` apart and centred vertically; optionally widens its own rectangle to fit them.
#include <string>

#include "platform/Object.h"

namespace engine {

class HorizontalLayoutGroup : public ComponentOf<HorizontalLayoutGroup> {
 public:
  static constexpr const char* kTypeName = "HorizontalLayoutGroup";
  enum class Align { Left, Center, Right };

  float spacing = 0;
  float paddingLeft = 0, paddingRight = 0;
  Align childAlignment = Align::Left;  // where the row sits when it is narrower than the group
  bool fitWidth = false;               // set the group's width to the row's

  void Awake() override;
  void Start() override { Layout(); }
  void Update() override { Layout(); }
  void SceneFields(Fields& f) override;

  // Places the children now (it also happens every frame).
  void Layout();
  // The width the row needs: padding, children and the spaces between them.
  float PreferredWidth() const;

 private:
  std::string badAlignment_;
};

}  // namespace engine
