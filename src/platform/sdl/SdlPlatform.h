#pragma once
// The desktop backend: a window with vsync, mouse and touch feeding the pointer, one-shot
// sounds mixed on SDL's audio device, and the frame drawn with the SDL renderer.
#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/World.h"
#include "platform/sdl/SdlRasterizer.h"

namespace engine::sdl {

struct WindowOptions {
  int width = 0, height = 0;  // 0: a 9:16 portrait window that fits the display
  float dpi = -1;             // < 0: ask the display (0 when it cannot tell)
  std::string title = "Solitaire";
};

class SdlPlatform : public Platform {
 public:
  SdlPlatform() = default;
  ~SdlPlatform() override;

  bool Open(const WindowOptions& options, std::string& error);

  RuntimePlatform runtime() const override;
  std::string identifier() const override { return identifier_; }
  ScreenMetrics screen() const override { return screen_; }
  void PlayOneShot(const AudioClip& clip) override;
  void WriteLog(std::string_view line) override;
  bool OpenURL(std::string_view url) override;
  HttpClient* http() override { return http_; }
  AdSdk* ads() override { return ads_; }

  void SetIdentifier(std::string id) { identifier_ = std::move(id); }
  void SetHttp(HttpClient* http) { http_ = http; }
  void SetAds(AdSdk* ads) { ads_ = ads; }

  // Feeds input to the world; false once the window is closed.
  bool PollEvents(World& world);
  // Waits for input up to `ms` (used while nothing moves, so an idle game sleeps).
  void WaitForInput(int ms);
  void Present(const DrawList& list);

  std::vector<std::string> sounds;
  std::vector<std::string> log;

 private:
  void UpdateScreen();
  Vec2 ToPixels(float x, float y) const;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlRasterizer> rasterizer_;
  // Sound: clips decoded once into the device's format, and the one-shots playing, which
  // SDL's audio thread mixes (the list only under the device's lock).
  struct Voice {
    const std::vector<Uint8>* samples;
    std::size_t at;
  };
  static void MixVoices(void* self, Uint8* out, int bytes);
  const std::vector<Uint8>* Samples(const std::string& path);
  SDL_AudioDeviceID audio_ = 0;
  SDL_AudioSpec audioSpec_{};
  std::map<std::string, std::unique_ptr<std::vector<Uint8>>> chunks_;  // null: the file did not load
  std::vector<Voice> voices_;
  ScreenMetrics screen_;
  float dpiOverride_ = -1;
  std::string identifier_ = SOLITAIRE_APP_IDENTIFIER;
  HttpClient* http_ = nullptr;
  AdSdk* ads_ = nullptr;
  SDL_FingerID finger_ = 0;
  bool fingerDown_ = false;
  // Present keeps to at most 60 frames a second: SDL's software renderer claims vsync but
  // does not wait, and an animation would draw as fast as the processor allows.
  Uint64 nextPresent_ = 0;
};

}  // namespace engine::sdl
