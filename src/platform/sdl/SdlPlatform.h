#pragma once
// The desktop backend: the game in a window on Linux, Windows or macOS.
//
// Implements: a resizable window with vsync (SDL's software renderer where there is no GPU
// to reach), presented as soon as a frame is drawn (the caller paces the frames); mouse and touch feeding the
// one pointer (the left button, or the first finger until it lifts); one-shot sounds mixed on SDL's audio
// device (opened after the first frame, closed after a quiet spell and opened again for the next sound), at
// most 16 at once; log lines on stderr; links handed to the system's browser without a shell. Drawing is
// `SdlRasterizer`'s. Limitations: the screen's density is what SDL reads from the display (0 when it cannot
// tell) unless `WindowOptions::dpi` sets it; sounds are WAV files, converted once to the
// device's format; without an audio device the game plays silent and says so in the log;
// HTTP, the ad SDK and the storage are whatever the caller hands it (`SetHttp`, `SetAds`,
// `SetStorage`).
// Dependencies: SDL2 (and libpng, FreeType and SDL2_image when opened, through the rasteriser). Only the .cpp
// files include their headers; this one names their types.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Platform.h"
#include "platform/sdl/SdlRasterizer.h"  // the window's drawing, and the offscreen screenshot

struct SDL_Window;
struct SDL_Renderer;

namespace engine {
class World;
}  // namespace engine

namespace engine::sdl {

struct WindowOptions {
  int width = 0, height = 0;  // 0: a 9:16 portrait window that fits the display
  float dpi = -1;             // < 0: ask the display (0 when it cannot tell)
  std::string title = "Solitaire";
};

class SdlPlatform : public Platform {
 public:
  SdlPlatform();
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  bool Open(const WindowOptions& options, std::string& error);

  RuntimePlatform runtime() const override;
  std::string identifier() const override { return identifier_; }
  ScreenMetrics screen() const override { return screen_; }
  HttpClient* http() override { return http_; }
  AdSdk* ads() override { return ads_; }
  Storage* storage() override { return storage_; }
  bool onScreen() const override { return onScreen_; }

  void SetIdentifier(std::string id) { identifier_ = std::move(id); }
  // Its answers end the window's wait (an event pushed from whichever thread hears them).
  void SetHttp(HttpClient* http);
  void SetAds(AdSdk* ads) { ads_ = ads; }
  void SetStorage(Storage* storage) { storage_ = storage; }

  // Feeds input to the world; false once the window is closed.
  bool PollEvents(World& world);
  // Asks for a new window size, as a player dragging the window's edge does; the screen
  // follows once the window reports it (the next `PollEvents`).
  void ResizeWindow(int width, int height);
  // Waits up to `seconds` (infinity: for ever) for an event; true when one came. An idle
  // game sleeps here, and input between frames ends the wait at once.
  bool WaitForInput(double seconds);
  void Present(const DrawList& list);
  // Closes the sound device once nothing has sounded for `kQuietBeforeClosing`: while open,
  // SDL's audio thread wakes a hundred times a second, sound or none. The next sound opens it
  // again. Returns the seconds until it is worth calling again (infinity: not until a sound).
  double CloseIdleSound();
  static constexpr double kQuietBeforeClosing = 3;
  // The window's pixels were lost or resized since the last present: draw even an unchanged frame.
  bool needsPresent() const { return needsPresent_; }

 protected:
  void PlayClip(const ClipData& clip) override;
  void WriteLog(std::string_view line) override;
  bool OpenLink(const std::string& url) override;

 private:
  class Mixer;  // the one-shots on SDL's audio device

  void UpdateScreen();
  void OpenSound();
  Vec2 ToPixels(float x, float y) const;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlRasterizer> rasterizer_;
  std::unique_ptr<Mixer> mixer_;  // none while no device is open
  bool soundOpened_ = false;
  std::uint64_t lastSound_ = 0;          // SDL's ticks at the last clip asked for
  bool onScreen_ = true;                 // not minimised or hidden
  std::vector<std::string> earlyClips_;  // asked for before the device opened
  ScreenMetrics screen_;
  float dpiOverride_ = -1;
  std::string identifier_ = SOLITAIRE_APP_IDENTIFIER;
  HttpClient* http_ = nullptr;
  AdSdk* ads_ = nullptr;
  Storage* storage_ = nullptr;
  std::int64_t finger_ = 0;  // SDL's finger id
  bool fingerDown_ = false;
  bool needsPresent_ = true;
};

}  // namespace engine::sdl
