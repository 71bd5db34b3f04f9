#include "platform/sdl/SdlPlatform.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/Http.h"
#include "platform/SharedLibrary.h"
#include "platform/World.h"
#include "platform/sdl/SdlRasterizer.h"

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

// At most this many one-shots sound at once; a sound beyond them is dropped.
constexpr std::size_t kVoices = 16;

void IgnoreAlsa(const char*, int, const char*, int, const char*, ...) {}

// Where there is no sound card, ALSA prints each step of SDL's failed open to the terminal,
// eight lines at every start; the game says once that it plays silently instead. SDL opens the
// same libasound at run time, so the handler set here is the one its calls meet.
void QuietenAlsa() {
  static const SharedLibrary alsa({"libasound.so.2"});
  using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
  int (*setHandler)(ErrorHandler) = nullptr;
  if (alsa.Bind(setHandler, "snd_lib_error_set_handler")) setHandler(&IgnoreAlsa);
}

}  // namespace

// Clips decoded once into the device's format, and the one-shots playing, which SDL's
// audio thread mixes (the list only under the device's lock).
class SdlPlatform::Mixer {
 public:
  explicit Mixer(Platform& platform) : platform_(platform) {}
  ~Mixer() {
    if (audio_) SDL_CloseAudioDevice(audio_);  // the mixing thread ends before the clips go
    if (closing_.joinable()) closing_.join();
  }
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // Opens the default device; false when there is none (SDL_GetError says why).
  bool Open();
  // Closes the device; the decoded clips stay, and the next Play opens it again. The close
  // itself waits for the device to drain (ALSA: two buffers' time, some 25 ms), so it runs on
  // a thread of its own rather than holding a frame.
  void Close();
  bool open() const { return audio_ != 0; }
  // Nothing is sounding.
  bool Quiet();
  void Play(const std::string& path);

 private:
  struct Voice {
    const std::vector<Uint8>* samples;
    std::size_t at;
  };
  static void MixVoices(void* self, Uint8* out, int bytes);
  const std::vector<Uint8>* Samples(const std::string& path);

  Platform& platform_;
  SDL_AudioDeviceID audio_ = 0;
  SDL_AudioSpec audioSpec_{};
  SDL_AudioSpec converted_{};                                          // the format the decoded clips are in
  std::map<std::string, std::unique_ptr<std::vector<Uint8>>> chunks_;  // null: the file did not load
  std::vector<Voice> voices_;
  std::thread closing_;  // the last device closing; joined before the next opens
};

bool SdlPlatform::Mixer::Open() {
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 512;
  want.callback = &Mixer::MixVoices;
  want.userdata = this;
  QuietenAlsa();
  if (closing_.joinable()) closing_.join();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &audioSpec_,
                                 SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (!audio_) return false;
  // The clips were converted for the device as it was; another format needs them again.
  if (audioSpec_.freq != converted_.freq || audioSpec_.format != converted_.format ||
      audioSpec_.channels != converted_.channels)
    chunks_.clear();
  converted_ = audioSpec_;
  SDL_PauseAudioDevice(audio_, 0);
  return true;
}

void SdlPlatform::Mixer::Close() {
  if (!audio_) return;
  SDL_PauseAudioDevice(audio_, 1);  // once this returns, the mixing callback is not called again
  voices_.clear();
  closing_ = std::thread([device = audio_] { SDL_CloseAudioDevice(device); });
  audio_ = 0;
}

bool SdlPlatform::Mixer::Quiet() {
  if (!audio_) return true;
  SDL_LockAudioDevice(audio_);
  const bool quiet = voices_.empty();
  SDL_UnlockAudioDevice(audio_);
  return quiet;
}

void SdlPlatform::Mixer::MixVoices(void* self, Uint8* out, int bytes) {
  auto& m = *static_cast<Mixer*>(self);
  std::memset(out, m.audioSpec_.silence, static_cast<std::size_t>(bytes));
  for (Voice& v : m.voices_) {
    const std::size_t left = v.samples->size() - v.at;
    const std::size_t n = std::min(left, static_cast<std::size_t>(bytes));
    SDL_MixAudioFormat(out, v.samples->data() + v.at, m.audioSpec_.format, static_cast<Uint32>(n),
                       SDL_MIX_MAXVOLUME);
    v.at += n;
  }
  std::erase_if(m.voices_, [](const Voice& v) { return v.at >= v.samples->size(); });
}

const std::vector<Uint8>* SdlPlatform::Mixer::Samples(const std::string& path) {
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
  if (!samples) platform_.Log("Cannot play '" + path + "': " + SDL_GetError());
  return chunks_.emplace(path, std::move(samples)).first->second.get();
}

void SdlPlatform::Mixer::Play(const std::string& path) {
  if (!audio_ && !Open()) return;
  const std::vector<Uint8>* samples = Samples(path);
  if (!samples || samples->empty()) return;
  SDL_LockAudioDevice(audio_);
  if (voices_.size() < kVoices) voices_.push_back({samples, 0});
  SDL_UnlockAudioDevice(audio_);
}

SdlPlatform::SdlPlatform() = default;

SdlPlatform::~SdlPlatform() {
  SetHttp(nullptr);  // no answer may push an event once SDL is gone
  mixer_.reset();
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
  // The game takes no typed text, so Xlib need not read the locale's whole compose table
  // when SDL opens its input method on X11 (about 7 ms and 0.5 MB of a start); key presses
  // come as before. A compose file the player names still wins.
  setenv("XCOMPOSEFILE", "/dev/null", 0);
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
  return true;
}

void SdlPlatform::SetHttp(HttpClient* http) {
  if (http_) http_->SetWake({});
  http_ = http;
  if (!http_) return;
  static const Uint32 registered = SDL_RegisterEvents(1);
  const Uint32 answerEvent =
      registered == static_cast<Uint32>(-1) ? static_cast<Uint32>(SDL_USEREVENT) : registered;
  http_->SetWake([answerEvent] {
    SDL_Event e{};
    e.type = answerEvent;
    SDL_PushEvent(&e);
  });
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

void SdlPlatform::OpenSound() {
  soundOpened_ = true;
  auto mixer = std::make_unique<Mixer>(*this);
  lastSound_ = SDL_GetTicks64();
  if (mixer->Open()) mixer_ = std::move(mixer);
  else Log(std::string("No sound device: the game plays silently (") + SDL_GetError() + ")");
  if (mixer_)
    for (const std::string& path : earlyClips_) mixer_->Play(path);
  earlyClips_.clear();
}

double SdlPlatform::CloseIdleSound() {
  if (!mixer_ || !mixer_->open()) return std::numeric_limits<double>::infinity();
  const double quietFor = static_cast<double>(SDL_GetTicks64() - lastSound_) / 1000.0;
  if (quietFor < kQuietBeforeClosing) return kQuietBeforeClosing - quietFor;
  if (!mixer_->Quiet()) return 0.5;  // a long clip still sounding
  mixer_->Close();
  return std::numeric_limits<double>::infinity();
}

void SdlPlatform::PlayClip(const ClipData& clip) {
  lastSound_ = SDL_GetTicks64();
  if (mixer_) mixer_->Play(clip.path);
  else if (!soundOpened_ && earlyClips_.size() < kVoices) earlyClips_.push_back(clip.path);
}

void SdlPlatform::WriteLog(std::string_view line) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

bool SdlPlatform::OpenLink(const std::string& url) {
  // SDL hands the URL to the system's browser opener as one argument, without a shell.
  return SDL_OpenURL(url.c_str()) == 0;
}

Vec2 SdlPlatform::ToPixels(float x, float y) const {
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  return {x * static_cast<float>(screen_.width) / static_cast<float>(ww),
          y * static_cast<float>(screen_.height) / static_cast<float>(wh)};
}

namespace {

// The engine's name for an SDL key, with Ctrl and Shift; none for keys the game has no use for.
std::optional<KeyEvent> KeyOf(const SDL_Keysym& k) {
  std::string name;
  const SDL_Keycode c = k.sym;
  if (c >= SDLK_a && c <= SDLK_z) name = std::string(1, static_cast<char>('A' + (c - SDLK_a)));
  else if (c >= SDLK_0 && c <= SDLK_9) name = std::string(1, static_cast<char>('0' + (c - SDLK_0)));
  else if (c >= SDLK_F1 && c <= SDLK_F12) {
    static const char* const kFunctionKeys[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                                "F7", "F8", "F9", "F10", "F11", "F12"};
    name = kFunctionKeys[c - SDLK_F1];
  } else if (c == SDLK_LEFT) name = "Left";
  else if (c == SDLK_RIGHT) name = "Right";
  else if (c == SDLK_UP) name = "Up";
  else if (c == SDLK_DOWN) name = "Down";
  else if (c == SDLK_RETURN || c == SDLK_KP_ENTER) name = "Enter";
  else if (c == SDLK_SPACE) name = "Space";
  else if (c == SDLK_ESCAPE) name = "Escape";
  else if (c == SDLK_TAB) name = "Tab";
  else if (c == SDLK_BACKSPACE) name = "Backspace";
  else return std::nullopt;
  return KeyEvent{name, (k.mod & KMOD_CTRL) != 0, (k.mod & KMOD_SHIFT) != 0};
}

}  // namespace

void SdlPlatform::ResizeWindow(int width, int height) {
  if (window_) SDL_SetWindowSize(window_, width, height);
}

bool SdlPlatform::PollEvents(World& world) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        return false;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateScreen();
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN)
          onScreen_ = false;
        if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
            e.window.event == SDL_WINDOWEVENT_MAXIMIZED)
          onScreen_ = true;
        // The window's pixels may be new or lost: the next frame is drawn whole.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED) {
          rasterizer_->Invalidate();
          needsPresent_ = true;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) world.PointerDown(ToPixels(e.button.x, e.button.y));
        break;
      case SDL_MOUSEMOTION:
        world.PointerMove(ToPixels(e.motion.x, e.motion.y));
        break;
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
      case SDL_KEYDOWN:
        if (std::optional<KeyEvent> key = KeyOf(e.key.keysym)) world.KeyDown(std::move(*key));
        break;
      default:
        break;
    }
  }
  return true;
}

bool SdlPlatform::WaitForInput(double seconds) {
  if (!(seconds > 0)) return false;
  if (std::isinf(seconds)) return SDL_WaitEvent(nullptr) == 1;
  const double ms = std::ceil(seconds * 1000);
  return SDL_WaitEventTimeout(nullptr, ms < INT_MAX ? static_cast<int>(ms) : INT_MAX) == 1;
}

void SdlPlatform::Present(const DrawList& list) {
  rasterizer_->Draw(list, screen_.width, screen_.height);
  SDL_RenderPresent(renderer_);
  needsPresent_ = false;
  // The sound device opens once the first frame is up: the window shows sooner.
  if (!soundOpened_) OpenSound();
}

}  // namespace engine::sdl
