#include "platform/sdl/SdlPlatform.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>
#include <system_error>

namespace engine::sdl {

namespace {

// Whether OpenGL here can reach a GPU: a DRI render node, or NVIDIA's device. Without one,
// Mesa draws OpenGL in software (llvmpipe): some 85 MB of compiler and caches and a thread
// per core, for a frame that SDL's own software renderer draws with a fraction of that.
bool HasGpu() {
#if defined(__linux__)
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
    if (entry.path().filename().string().starts_with("renderD")) return true;
  return std::filesystem::exists("/dev/nvidia0", ec);
#else
  return true;
#endif
}

}  // namespace

SdlPlatform::~SdlPlatform() {
  if (audio_) SDL_CloseAudioDevice(audio_);  // the mixing thread ends before the clips go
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
  if (!HasGpu()) {
    // Environment variables of the same names still take precedence over these.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    // Else SDL opens OpenGL once on X11 only to ask whether to present through it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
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
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 512;
  want.callback = &SdlPlatform::MixVoices;
  want.userdata = this;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &audioSpec_,
                                 SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (audio_) SDL_PauseAudioDevice(audio_, 0);
  else Log(std::string("No sound: ") + SDL_GetError());
  return true;
}

// At most this many one-shots sound at once; a sound beyond them is dropped.
constexpr std::size_t kVoices = 16;

void SdlPlatform::MixVoices(void* self, Uint8* out, int bytes) {
  auto& p = *static_cast<SdlPlatform*>(self);
  std::memset(out, p.audioSpec_.silence, static_cast<std::size_t>(bytes));
  for (Voice& v : p.voices_) {
    const std::size_t left = v.samples->size() - v.at;
    const std::size_t n = std::min(left, static_cast<std::size_t>(bytes));
    SDL_MixAudioFormat(out, v.samples->data() + v.at, p.audioSpec_.format, static_cast<Uint32>(n), SDL_MIX_MAXVOLUME);
    v.at += n;
  }
  std::erase_if(p.voices_, [](const Voice& v) { return v.at >= v.samples->size(); });
}

const std::vector<Uint8>* SdlPlatform::Samples(const std::string& path) {
  if (auto it = chunks_.find(path); it != chunks_.end()) return it->second.get();
  std::unique_ptr<std::vector<Uint8>> samples;
  SDL_AudioSpec spec;
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (SDL_LoadWAV(path.c_str(), &spec, &buffer, &length)) {
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, audioSpec_.format, audioSpec_.channels,
                          audioSpec_.freq) >= 0) {
      std::vector<Uint8> work(static_cast<std::size_t>(length) * static_cast<std::size_t>(cvt.len_mult));
      std::memcpy(work.data(), buffer, length);
      cvt.buf = work.data();
      cvt.len = static_cast<int>(length);
      if (SDL_ConvertAudio(&cvt) == 0) {
        work.resize(static_cast<std::size_t>(cvt.len_cvt));
        samples = std::make_unique<std::vector<Uint8>>(std::move(work));
      }
    }
    SDL_FreeWAV(buffer);
  }
  if (!samples) Log("Cannot play '" + path + "': " + SDL_GetError());
  return chunks_.emplace(path, std::move(samples)).first->second.get();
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
  const std::vector<Uint8>* samples = Samples(clip->path);
  if (!samples || samples->empty()) return;
  SDL_LockAudioDevice(audio_);
  if (voices_.size() < kVoices) voices_.push_back({samples, 0});
  SDL_UnlockAudioDevice(audio_);
}

void SdlPlatform::WriteLog(std::string_view line) {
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
  // With a vsync that waits, the present itself ends on the frame and this never sleeps.
  const Uint64 frequency = SDL_GetPerformanceFrequency();
  const Uint64 period = frequency / 60;
  const Uint64 now = SDL_GetPerformanceCounter();
  if (now < nextPresent_) {
    std::this_thread::sleep_for(std::chrono::nanoseconds((nextPresent_ - now) * 1000000000ull / frequency));
    nextPresent_ += period;
  } else {
    nextPresent_ = now + period;  // late, or the first frame: the next one a frame from now
  }
}

}  // namespace engine::sdl
