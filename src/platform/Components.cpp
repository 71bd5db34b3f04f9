/*
 * Converts between world units and screen pixels, passes component fields through a visitor, works
 * out drawn and hit rectangles, and runs what a button press triggers. The camera methods read the
 * screen size afresh on each call. A press finds its targets by type name at that moment.
 */
#include "platform/Components.h"

#include "platform/Registry.h"
#include "platform/World.h"

namespace engine {

// --- camera ---

Vec2 Camera::ViewSize() const {
  const ScreenMetrics s = world().platform().screen();
  const float h = 2 * orthographicSize;
  // With no screen height the view falls back to a square, which avoids dividing by zero. At size
  // 512 on a 1920 by 1080 screen, h is 1024 and the width about 1820.
  return {s.height > 0 ? h * static_cast<float>(s.width) / static_cast<float>(s.height) : h, h};
}

float Camera::PixelsPerUnit() const {
  const ScreenMetrics s = world().platform().screen();
  return orthographicSize > 0 ? static_cast<float>(s.height) / (2 * orthographicSize) : 1;
}

Vec3 Camera::WorldToScreenPoint(Vec3 w) const {
  const ScreenMetrics s = world().platform().screen();
  const Vec3 c = gameObject().position();
  const float ppu = PixelsPerUnit();
  // Screen y grows downwards, so the world's y is subtracted: at one pixel per unit on a 1080-high
  // screen, a point 100 above the camera lands at 540 - 100 = 440.
  return {(w.x - c.x) * ppu + s.width / 2.0f, s.height / 2.0f - (w.y - c.y) * ppu, w.z - c.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 p) const {
  const ScreenMetrics s = world().platform().screen();
  const Vec3 c = gameObject().position();
  const float ppu = PixelsPerUnit();
  return {c.x + (p.x - s.width / 2.0f) / ppu, c.y - (p.y - s.height / 2.0f) / ppu, c.z + p.z};
}

// --- drawing ---

void SpriteRenderer::SceneFields(Fields& f) {
  f.Field("sprite", sprite);
  f.Field("color", color);
  // The visitor sees the mode as a word and may replace it, so the result is turned back into the
  // enum; any word but "sliced" means simple.
  std::string mode = drawMode == DrawMode::Sliced ? "sliced" : "simple";
  f.Field("drawMode", mode);
  drawMode = mode == "sliced" ? DrawMode::Sliced : DrawMode::Simple;
  f.Field("size", size);
}

Vec2 SpriteRenderer::DrawSize() const {
  if (drawMode == DrawMode::Sliced || !sprite) return size;
  return sprite->worldSize();
}

void Image::SceneFields(Fields& f) {
  f.Field("sprite", sprite);
  f.Field("color", color);
  f.Field("sliced", sliced);
  f.Field("raycastTarget", raycastTarget);
}

void Text::SceneFields(Fields& f) {
  f.Field("text", text);
  f.Field("fontSize", fontSize);
  f.Field("color", color);
  std::string a = align == Align::Left ? "left" : align == Align::Right ? "right" : "center";
  f.Field("align", a);
  align = a == "left" ? Align::Left : a == "right" ? Align::Right : Align::Center;
  f.Field("bold", bold);
  f.Field("shrinkToFit", shrinkToFit);
}

Rect BoxCollider::WorldBox() const {
  const Vec3 p = gameObject().position();
  const Vec3 s = gameObject().lossyScale();
  const float w = size.x * s.x, h = size.y * s.y;
  // The offset scales with the object too: size 100, offset 10 and scale 2 at x = 0 give a width
  // of 200 starting at 20 - 100 = -80.
  return {p.x + offset.x * s.x - w / 2, p.y + offset.y * s.y - h / 2, w, h};
}

// --- button ---

void Button::Press() {
  if (!interactable || !gameObject().activeInHierarchy()) return;
  // A handler may destroy this button, so `self` is tested after each call, before any member is
  // touched again.
  const ObjectRef self = ref();
  for (const std::string& binding : std::vector<std::string>(onClick)) {
    const auto dot = binding.find('.');
    const std::string typeName = binding.substr(0, dot);
    const std::string handler = dot == std::string::npos ? "" : binding.substr(dot + 1);
    const ComponentType* type = ComponentRegistry::Get().Find(typeName);
    Component* target = world().FindComponentByTypeName(typeName);
    // With no type, `it` is only a placeholder; the test below stops at `!type` before comparing
    // it.
    auto it = type ? type->handlers.find(handler) : decltype(type->handlers.end()){};
    if (!type || !target || it == type->handlers.end()) {
      world().platform().Log("Button " + gameObject().Path() + ": nothing answers '" + binding + "'");
      continue;
    }
    it->second(*target);
    if (!self) return;
  }
  // Runs a copy, so a listener added by another listener waits for the next press.
  auto listeners = listeners_;
  for (auto& l : listeners) {
    l();
    if (!self) return;
  }
}

void AudioSource::PlayOneShot(const AudioClip& clip) {
  if (clip) world().platform().PlayOneShot(clip);
}

namespace {
const RegisterComponent<Camera> registerCamera;
const RegisterComponent<Canvas> registerCanvas;
const RegisterComponent<CanvasGroup> registerCanvasGroup;
const RegisterComponent<SpriteRenderer> registerSpriteRenderer;
const RegisterComponent<Image> registerImage;
const RegisterComponent<Text> registerText;
const RegisterComponent<BoxCollider> registerBoxCollider;
const RegisterComponent<Button> registerButton;
const RegisterComponent<AudioSource> registerAudioSource;
}  // namespace

}  // namespace engine
