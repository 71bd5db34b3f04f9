/*
 * Decodes pictures through SDL2_image, which is opened at run time, so the program starts without
 * it. The first call that needs it runs Open once and keeps the resulting table of function
 * pointers, or the reason there is none, for every later call. Both loaders check that reason
 * before they touch a pointer, and report failure as null plus a message. A surface they return
 * belongs to the caller, who frees it with SDL_FreeSurface.
 */
#include "platform/desktop/SdlImage.h"

#include <SDL.h>
#include <SDL_image.h>

#include <climits>
#include <string>

#include "platform/SharedLibrary.h"

namespace engine::desktop {
namespace {

struct SdlImageApi {
  std::string error;  // why SDL2_image cannot be used; empty when it can
  bool webp = false;
  decltype(&IMG_Load) load = nullptr;
  decltype(&IMG_LoadPNG_RW) loadPng = nullptr;
  decltype(&IMG_LoadJPG_RW) loadJpeg = nullptr;
  decltype(&IMG_LoadGIF_RW) loadGif = nullptr;
  decltype(&IMG_LoadWEBP_RW) loadWebp = nullptr;
};

SdlImageApi Open() {
  SdlImageApi api;
  SharedLibrary library{"libSDL2_image-2.0.so.0", "libSDL2_image.so"};
  if (!library.loaded()) {
    api.error = "cannot load SDL2_image (" + library.error() + ")";
    return api;
  }
  bool complete = true;
  auto bind = [&](auto& function, const char* symbol) {
    // Bind stands before the && so that each symbol is still looked up after one has failed; a
    // single failure keeps complete false.
    complete = library.Bind(function, symbol) && complete;
  };
  decltype(&IMG_Init) init = nullptr;
  bind(init, "IMG_Init");
  bind(api.load, "IMG_Load");
  bind(api.loadPng, "IMG_LoadPNG_RW");
  bind(api.loadJpeg, "IMG_LoadJPG_RW");
  bind(api.loadGif, "IMG_LoadGIF_RW");
  bind(api.loadWebp, "IMG_LoadWEBP_RW");
  if (!complete) {
    api.error = "the SDL2_image found lacks functions the game uses";
    library.Close();
    return api;
  }
  // IMG_Init returns the set of decoders that are ready, so the mask picks out the WebP bit.
  api.webp = (init(IMG_INIT_WEBP) & IMG_INIT_WEBP) != 0;
  return api;  // stays open for the rest of the run
}

// Opened once, by whichever thread asks first.
const SdlImageApi& Api() {
  // A failed Open is kept too: it is not tried again in this run.
  static const SdlImageApi api = Open();
  return api;
}

const char* NameOf(PictureFormat format) {
  switch (format) {
    case PictureFormat::Png:
      return "PNG";
    case PictureFormat::Jpeg:
      return "JPEG";
    case PictureFormat::Gif:
      return "GIF";
    case PictureFormat::WebP:
      return "WebP";
  }
  return "picture";
}

}  // namespace

SDL_Surface* LoadPictureFile(const std::string& path, std::string& error) {
  const SdlImageApi& api = Api();
  if (!api.error.empty()) {
    error = "The picture '" + path + "' cannot be decoded: " + api.error;
    return nullptr;
  }
  SDL_Surface* surface = api.load(path.c_str());
  if (!surface) error = "The picture '" + path + "' cannot be decoded: " + SDL_GetError();
  return surface;
}

SDL_Surface* LoadPicture(std::string_view bytes, PictureFormat format, std::string& error) {
  const SdlImageApi& api = Api();
  const std::string kind = NameOf(format);
  if (!api.error.empty()) {
    error = "The " + kind + " picture cannot be decoded: " + api.error;
    return nullptr;
  }
  if (format == PictureFormat::WebP && !api.webp) {
    error = "The WebP picture cannot be decoded: this SDL2_image has no WebP decoder";
    return nullptr;
  }
  // SDL takes the size as an int: 2147483648 bytes would turn negative in the cast below.
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    error = "The " + kind + " picture is too large";
    return nullptr;
  }
  // SDL reads the caller's memory in place, so bytes must stay valid until the close below. Empty
  // input gives null here.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) {
    error = std::string("The ") + kind + " picture cannot be read: " + SDL_GetError();
    return nullptr;
  }
  SDL_Surface* surface = nullptr;
  switch (format) {
    case PictureFormat::Png:
      surface = api.loadPng(rw);
      break;
    case PictureFormat::Jpeg:
      surface = api.loadJpeg(rw);
      break;
    case PictureFormat::Gif:
      surface = api.loadGif(rw);
      break;
    case PictureFormat::WebP:
      surface = api.loadWebp(rw);
      break;
  }
  // The format loaders leave the stream open, so it is closed here whether or not decoding worked.
  SDL_RWclose(rw);
  if (!surface) error = "The picture cannot be decoded: " + std::string(SDL_GetError());
  return surface;
}

bool SdlImageHasWebp() { return Api().webp; }

}  // namespace engine::desktop
