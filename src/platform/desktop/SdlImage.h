#pragma once
// SDL2_image, opened when the first picture that libpng cannot read comes (a banner in JPEG,
// GIF or WebP, art that is not a PNG): the game's own pictures are PNGs, and SDL2_image brings
// a dozen codec libraries (libtiff, libwebp, libjpeg, libavif...) and the shared C++ library
// that a start does not need.
//
// Implements: decoding a file or bytes of a named format into an SDL surface, from any thread.
// Limitations: without SDL2_image on the machine (or one too old), every load fails with a
// clear error and the caller goes on without the picture; WebP only where SDL2_image has it.
// Dependencies: SDL2; SDL2_image's header at build time only (its library is opened with
// dlopen).
#include <string>
#include <string_view>

#include "platform/PictureHeader.h"

struct SDL_Surface;

namespace engine::desktop {

// The picture in `path` in whatever format SDL2_image knows; null with `error` set.
SDL_Surface* LoadPictureFile(const std::string& path, std::string& error);

// `bytes` decoded by SDL2_image's decoder of `format` alone (never its guess among all it
// knows); null with `error` set.
SDL_Surface* LoadPicture(std::string_view bytes, PictureFormat format, std::string& error);

// Whether SDL2_image is there and decodes WebP (opens it when asked the first time).
bool SdlImageHasWebp();

}  // namespace engine::desktop
