#include "platform/web/WebCanvas.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/web/WebBindings.h"

namespace engine::web {
namespace {

// Lives in Texture::native: the page's texture goes when the engine's does.
struct NativeTexture {
  int id = 0;
  ~NativeTexture() {
    if (id > 0) solweb_texture_free(id);
  }
};

}  // namespace

int TextureId(const Texture& texture) {
  if (texture.native) return static_cast<NativeTexture*>(texture.native.get())->id;
  auto native = std::make_shared<NativeTexture>();
  if (!texture.path.empty()) {
    native->id = solweb_texture_from_file(texture.path.c_str());
  } else if (texture.width > 0 && texture.height > 0 &&
             texture.rgba.size() == static_cast<std::size_t>(texture.width) * texture.height * 4) {
    native->id = solweb_texture_from_rgba(texture.rgba.data(), texture.width, texture.height);
  }
  texture.native = native;  // a picture that cannot be made is tried once
  return native->id;
}

void WebCanvas::DrawSprite(const DrawItem& item, float x, float y, float w, float h, float ppu) {
  const SpriteData& sprite = *item.sprite;
  const int tex = sprite.texture ? TextureId(*sprite.texture) : 0;
  if (tex <= 0 || sprite.w <= 0 || sprite.h <= 0) return;
  const Color c = item.color;
  const bool sliced = item.sliced && (sprite.border[0] + sprite.border[1] + sprite.border[2] + sprite.border[3]) > 0;
  if (!sliced) {
    solweb_draw_image(tex, static_cast<float>(sprite.x), static_cast<float>(sprite.y), static_cast<float>(sprite.w),
                      static_cast<float>(sprite.h), x, y, w, h, c.r, c.g, c.b, c.a);
    return;
  }
  // Nine pieces: the corners keep their size, the edges and the middle stretch.
  const float l = sprite.border[0], b = sprite.border[1], r = sprite.border[2], t = sprite.border[3];
  const float scale = ppu / std::max(0.001f, item.slicePixelsPerUnit);
  float dl = l * scale, dr = r * scale, dt = t * scale, db = b * scale;
  if (dl + dr > w) {
    const float k = w / (dl + dr);
    dl *= k;
    dr *= k;
  }
  if (dt + db > h) {
    const float k = h / (dt + db);
    dt *= k;
    db *= k;
  }
  const float sx[4] = {static_cast<float>(sprite.x), sprite.x + l, sprite.x + sprite.w - r,
                       static_cast<float>(sprite.x + sprite.w)};
  const float sy[4] = {static_cast<float>(sprite.y), sprite.y + t, sprite.y + sprite.h - b,
                       static_cast<float>(sprite.y + sprite.h)};
  // Whole-pixel edges shared by neighbouring pieces, so no seam opens between them.
  const float dx[4] = {std::round(x), std::round(x + dl), std::round(x + w - dr), std::round(x + w)};
  const float dy[4] = {std::round(y), std::round(y + dt), std::round(y + h - db), std::round(y + h)};
  for (int iy = 0; iy < 3; ++iy)
    for (int ix = 0; ix < 3; ++ix) {
      const float sw = sx[ix + 1] - sx[ix], sh = sy[iy + 1] - sy[iy];
      const float tw = dx[ix + 1] - dx[ix], th = dy[iy + 1] - dy[iy];
      if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0) continue;
      solweb_draw_image(tex, sx[ix], sy[iy], sw, sh, dx[ix], dy[iy], tw, th, c.r, c.g, c.b, c.a);
    }
}

void WebCanvas::Draw(const DrawList& list, int width, int height) {
  solweb_frame_begin(list.background.r, list.background.g, list.background.b);
  const float ppu = list.orthographicSize > 0 ? height / (2 * list.orthographicSize) : 1;
  const Vec3 cam = list.cameraPosition;
  for (const DrawItem& item : list.items) {
    if (item.color.a <= 0) continue;
    const float x = (item.rect.x - cam.x) * ppu + width / 2.0f;
    const float y = height / 2.0f - (item.rect.y + item.rect.h - cam.y) * ppu;
    const float w = item.rect.w * ppu, h = item.rect.h * ppu;
    switch (item.kind) {
      case DrawItem::Kind::Sprite:
        if (item.sprite) DrawSprite(item, x, y, w, h, ppu);
        break;
      case DrawItem::Kind::Solid:
        solweb_fill_rect(x, y, w, h, item.color.r, item.color.g, item.color.b, item.color.a);
        break;
      case DrawItem::Kind::Text:
        solweb_draw_text(item.text.c_str(), std::round(item.fontSize * ppu), item.bold ? 1 : 0, item.align, x, y, w,
                         h, item.color.r, item.color.g, item.color.b, item.color.a);
        break;
    }
  }
  solweb_frame_end();
}

}  // namespace engine::web
