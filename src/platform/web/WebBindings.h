#pragma once
// The calls between the browser backend and its page side, library_web.js: the screen,
// drawing on the canvas, textures, sound, the console, links, fetch, picture decoding and
// the kept documents.
// Plain C calls; strings are UTF-8 and are copied before the call returns. Only the web
// backend's .cpp files include this; answers come back through the game's exported
// functions (solweb_http_done, and the pointer and test hooks of the page's main).
#include <emscripten/emscripten.h>

extern "C" {

// The screen: the canvas's size in device pixels and the device pixel ratio.
int solweb_canvas_width();
int solweb_canvas_height();
double solweb_device_pixel_ratio();
int solweb_page_visible();

// Drawing, in canvas pixels from the top left. Colours are 0..1. A frame draws one or more
// areas of the canvas (the whole of it, or the parts that changed): each filled with the
// background, then drawn into with nothing outside it touched.
void solweb_area_begin(int x, int y, int w, int h, float r, float g, float b);
void solweb_fill_rect(float x, float y, float w, float h, float r, float g, float b, float a);
// Draws the source rectangle of a texture into the target one, tinted by the colour.
void solweb_draw_image(int texture, float sx, float sy, float sw, float sh, float x, float y, float w,
                       float h, float r, float g, float b, float a);
// One line of text in DejaVu Sans, `pixels` high (smaller when `fit` and it is wider than the
// box), placed in the box by `align` (0 left, 1 centre, 2 right) and centred vertically.
void solweb_draw_text(const char* text, float pixels, int bold, int fit, int align, float x, float y, float w,
                      float h, float r, float g, float b, float a);
void solweb_area_end();

// Textures: a picture file of the packed folder (decoded by the browser), or RGBA pixels.
int solweb_texture_from_file(const char* path);
int solweb_texture_from_rgba(const unsigned char* pixels, int width, int height);
void solweb_texture_free(int texture);
// A packed picture is decoded when it is first made a texture (or, once the first frame is
// up, in the background); 1 once its pixels are in or it failed to decode.
int solweb_texture_ready(int texture);
// Fonts still being read; no frame is drawn before they are in.
int solweb_fonts_pending();
// Bumped when a picture or font arrives, so a still frame is drawn again.
int solweb_assets_generation();

void solweb_audio_play(const char* path);
void solweb_log(const char* line);
int solweb_open_url(const char* url);

// fetch: `headers` is "name\nvalue\n" pairs; the answer's bytes come back through
// solweb_http_done. The page decodes no answer by itself.
void solweb_http_send(int id, const char* url, const char* headers, int timeoutMs, int maxBytes);
void solweb_http_abort(int id);
// Decodes a picture of the media type `type` whose header the game has read, and hands its
// RGBA pixels back through solweb_http_done (none when the browser cannot decode it).
void solweb_http_decode(int id, const unsigned char* bytes, int length, const char* type);

// The kept documents in the browser's local storage. Read hands back a copy the caller
// frees (free), or null when there is none; write is 0 when the browser refuses it.
char* solweb_storage_read(const char* name);
int solweb_storage_write(const char* name, const char* text);
void solweb_storage_remove(const char* name);

// 1 while the page's later files (all the home screen does not draw) are not in its file
// system yet; asking starts their download if the first frame has not already.
int solweb_files_arriving();

// The page learns what the game is doing (first frame of a scene, fatal errors).
void solweb_notify(const char* event, const char* detail);
}
