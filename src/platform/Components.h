#pragma once
// The engine's own components: camera, canvas, drawing, hit shapes, buttons, sound.
#include <functional>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/Pointer.h"
#include "platform/Resources.h"

namespace engine {

// Orthographic camera; `orthographicSize` is half the visible height in world units.
class Camera : public ComponentOf<Camera> {
 public:
  static constexpr const char* kTypeName = "Camera";
  float orthographicSize = 512;
  Color background = Color::FromBytes(20, 70, 45);

  void SceneFields(Fields& f) override {
    f.Field("size", orthographicSize);
    f.Field("background", background);
  }
  // Screen points are pixels from the top left; z is the depth in front of the camera.
  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  // The visible area in world units.
  Vec2 ViewSize() const;
  float PixelsPerUnit() const;
};

// A UI root: its rectangle is the camera's view, so UI and world share one unit.
class Canvas : public ComponentOf<Canvas> {
 public:
  static constexpr const char* kTypeName = "Canvas";
};

class CanvasGroup : public ComponentOf<CanvasGroup> {
 public:
  static constexpr const char* kTypeName = "CanvasGroup";
  float alpha = 1;
  void SceneFields(Fields& f) override { f.Field("alpha", alpha); }
};

class SpriteRenderer : public ComponentOf<SpriteRenderer> {
 public:
  static constexpr const char* kTypeName = "SpriteRenderer";
  enum class DrawMode { Simple, Sliced };
  Sprite sprite;
  Color color;
  DrawMode drawMode = DrawMode::Simple;
  Vec2 size{1, 1};  // used in sliced mode

  void SceneFields(Fields& f) override;
  Vec2 DrawSize() const;
};

// A UI image: draws its sprite (or a plain colour) over its rectangle; a hit target.
class Image : public ComponentOf<Image> {
 public:
  static constexpr const char* kTypeName = "Image";
  Sprite sprite;
  Color color;
  bool sliced = false;
  bool raycastTarget = true;
  void SceneFields(Fields& f) override;
};

class Text : public ComponentOf<Text> {
 public:
  static constexpr const char* kTypeName = "Text";
  enum class Align { Left, Center, Right };
  std::string text;
  float fontSize = 32;  // world units
  Color color = Color::FromBytes(40, 40, 40);
  Align align = Align::Center;
  bool bold = false;
  bool shrinkToFit = false;  // a line wider than the rect is drawn smaller, to fit it
  void SceneFields(Fields& f) override;
};

// A box-shaped 2D hit shape, in the object's local units around its position.
class BoxCollider : public ComponentOf<BoxCollider> {
 public:
  static constexpr const char* kTypeName = "BoxCollider";
  Vec2 size{100, 100};
  Vec2 offset;
  void SceneFields(Fields& f) override {
    f.Field("size", size);
    f.Field("offset", offset);
  }
  Rect WorldBox() const;
};

// A button: a click on it runs its scene bindings ("Type.Handler") and its listeners.
class Button : public ComponentOf<Button>, public IPointerClickHandler {
 public:
  static constexpr const char* kTypeName = "Button";
  std::vector<std::string> onClick;
  bool interactable = true;

  void SceneFields(Fields& f) override {
    f.Field("onClick", onClick);
    f.Field("interactable", interactable);
  }
  void Dump(StateDump&) override {}
  void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  void OnPointerClick(const PointerEvent&) override { Press(); }
  // What a click does; also used by scripts and tests to press the button directly.
  void Press();

 private:
  std::vector<std::function<void()>> listeners_;
};

// Plays clips as overlapping one-shots through the platform.
class AudioSource : public ComponentOf<AudioSource> {
 public:
  static constexpr const char* kTypeName = "AudioSource";
  void PlayOneShot(const AudioClip& clip);
};

}  // namespace engine
