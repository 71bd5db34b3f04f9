#include "platform/sdl/SdlPlatform.h"

#include <cstdio>

namespace engine::sdl {

SdlPlatform::~SdlPlatform() {
  for (auto& [path, chunk] : chunks_)
    if (chunk) Mix_FreeChunk(chunk);
  if (audio_) Mix_CloseAudio();
  rasterizer_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

bool SdlPlatform::Open(const WindowOptions& options, std::string& error) {
  // Touch goes to the pointer directly; no mouse events made up from fingers or back.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = SDL_GetError();
    return false;
  }
  int w = options.width, h = options.height;
  if (w <= 0 || h <= 0) {
    SDL_Rect usable{0, 0, 720, 1280};
    SDL_GetDisplayUsableBounds(0, &usable);
    h = static_cast<int>(usable.h * 0.9);
    w = h * 9 / 16;
  }
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                             SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
  if (!window_) {
    error = SDL_GetError();
    return false;
  }
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    error = SDL_GetError();
    return false;
  }
  rasterizer_ = std::make_unique<SdlRasterizer>(renderer_);
  dpiOverride_ = options.dpi;
  UpdateScreen();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 512) == 0) {
    Mix_AllocateChannels(16);
    audio_ = true;
  } else {
    Log(std::string("No sound: ") + Mix_GetError());
  }
  return true;
}

void SdlPlatform::UpdateScreen() {
  int pw = 0, ph = 0;
  SDL_GetRendererOutputSize(renderer_, &pw, &ph);
  screen_.width = pw;
  screen_.height = ph;
  if (dpiOverride_ >= 0) {
    screen_.dpi = dpiOverride_;
    return;
  }
  float ddpi = 0;
  const int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
  if (SDL_GetDisplayDPI(display < 0 ? 0 : display, &ddpi, nullptr, nullptr) != 0) ddpi = 0;
  // Display DPI is per window point; a high-density backbuffer has more pixels per point.
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  screen_.dpi = ww > 0 ? ddpi * static_cast<float>(pw) / static_cast<float>(ww) : ddpi;
}

RuntimePlatform SdlPlatform::runtime() const {
  const std::string name = SDL_GetPlatform();
  if (name == "Windows") return RuntimePlatform::WindowsDesktop;
  if (name == "Android") return RuntimePlatform::Android;
  if (name == "iOS") return RuntimePlatform::IPhone;
  return RuntimePlatform::Other;
}

void SdlPlatform::PlayOneShot(const AudioClip& clip) {
  if (!clip) return;
  sounds.push_back(clip->name);
  if (!audio_) return;
  auto it = chunks_.find(clip->path);
  if (it == chunks_.end()) it = chunks_.emplace(clip->path, Mix_LoadWAV(clip->path.c_str())).first;
  if (it->second) Mix_PlayChannel(-1, it->second, 0);
}

void SdlPlatform::Log(std::string_view line) {
  log.emplace_back(line);
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

bool SdlPlatform::OpenURL(std::string_view url) {
  if (!IsWebUrl(url)) {
    Log("Refused to open '" + std::string(url) + "': only http and https links open");
    return false;
  }
  // SDL hands the URL to the system's browser opener as one argument, without a shell.
  return SDL_OpenURL(std::string(url).c_str()) == 0;
}

Vec2 SdlPlatform::ToPixels(float x, float y) const {
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  return {x * static_cast<float>(screen_.width) / static_cast<float>(ww),
          y * static_cast<float>(screen_.height) / static_cast<float>(wh)};
}

bool SdlPlatform::PollEvents(World& world) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: return false;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateScreen();
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) world.PointerDown(ToPixels(e.button.x, e.button.y));
        break;
      case SDL_MOUSEMOTION: world.PointerMove(ToPixels(e.motion.x, e.motion.y)); break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) world.PointerUp(ToPixels(e.button.x, e.button.y));
        break;
      // One finger plays; a second finger is ignored until the first lifts.
      case SDL_FINGERDOWN:
        if (!fingerDown_) {
          fingerDown_ = true;
          finger_ = e.tfinger.fingerId;
          world.PointerDown({e.tfinger.x * screen_.width, e.tfinger.y * screen_.height});
        }
        break;
      case SDL_FINGERMOTION:
        if (fingerDown_ && e.tfinger.fingerId == finger_)
          world.PointerMove({e.tfinger.x * screen_.width, e.tfinger.y * screen_.height});
        break;
      case SDL_FINGERUP:
        if (fingerDown_ && e.tfinger.fingerId == finger_) {
          fingerDown_ = false;
          world.PointerUp({e.tfinger.x * screen_.width, e.tfinger.y * screen_.height});
        }
        break;
      default: break;
    }
  }
  return true;
}

void SdlPlatform::WaitForInput(int ms) {
  if (SDL_WaitEventTimeout(nullptr, ms) == 0) return;
}

void SdlPlatform::Present(const DrawList& list) {
  rasterizer_->Draw(list, screen_.width, screen_.height);
  SDL_RenderPresent(renderer_);
}

}  // namespace engine::sdl
