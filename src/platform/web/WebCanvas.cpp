#include "platform/web/WebCanvas.h"

#include <memory>

#include "platform/RasterLayout.h"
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

void WebCanvas::DrawSprite(const DrawItem& item, const PixelRect& dst, const RasterLayout& layout) {
  const SpriteData& sprite = *item.sprite;
  const int tex = sprite.texture ? TextureId(*sprite.texture) : 0;
  if (tex <= 0) return;
  const Color c = item.color;
  for (const SpritePiece& piece : layout.Pieces(item, dst))
    solweb_draw_image(tex, piece.source.x, piece.source.y, piece.source.w, piece.source.h, piece.target.x,
                      piece.target.y, piece.target.w, piece.target.h, c.r, c.g, c.b, c.a);
}

bool WebCanvas::Ready(const DrawList& list) const {
  bool ready = solweb_fonts_pending() == 0;
  for (const DrawItem& item : list.items) {
    if (item.kind != DrawItem::Kind::Sprite || !item.sprite || !item.sprite->texture) continue;
    const int tex = TextureId(*item.sprite->texture);  // also starts its decoding
    if (tex > 0 && !solweb_texture_ready(tex)) ready = false;
  }
  return ready;
}

void WebCanvas::Draw(const DrawList& list, int width, int height) {
  solweb_frame_begin(list.background.r, list.background.g, list.background.b);
  const RasterLayout layout(list, width, height);
  for (const DrawItem& item : list.items) {
    if (item.color.a <= 0) continue;
    const PixelRect dst = layout.Place(item.rect);
    switch (item.kind) {
      case DrawItem::Kind::Sprite:
        if (item.sprite) DrawSprite(item, dst, layout);
        break;
      case DrawItem::Kind::Solid:
        solweb_fill_rect(dst.x, dst.y, dst.w, dst.h, item.color.r, item.color.g, item.color.b, item.color.a);
        break;
      case DrawItem::Kind::Text:
        solweb_draw_text(item.text.c_str(), layout.TextPixels(item), item.bold ? 1 : 0,
                         item.shrinkToFit ? 1 : 0, item.align, dst.x, dst.y, dst.w, dst.h, item.color.r,
                         item.color.g, item.color.b, item.color.a);
        break;
    }
  }
  solweb_frame_end();
}

}  // namespace engine::web
