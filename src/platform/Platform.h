#pragma once
// What a backend gives the game: the running platform, the screen, sound, the debug log,
// URLs, randomness, HTTP and the ad SDK. Game code reaches it through `Application`.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Resources.h"

namespace engine {

class HttpClient;
class AdSdk;

enum class RuntimePlatform { Android, IPhone, WindowsDesktop, Other };

struct ScreenMetrics {
  int width = 768;
  int height = 1024;
  float dpi = 0;  // 0 when the platform cannot tell
  // Screen pixels per density-independent pixel where the platform knows that but not the
  // density (a browser's device pixel ratio); 0 elsewhere. The pointer's drag threshold
  // uses it when the density is unknown.
  float pixelScale = 0;
};

// A uniform draw of an integer k with 0 <= k < n.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual int Range(int n) = 0;
};

struct Guid {
  std::uint64_t hi = 0, lo = 0;
  friend auto operator<=>(const Guid&, const Guid&) = default;
};

class Platform {
 public:
  virtual ~Platform() = default;
  virtual RuntimePlatform runtime() const = 0;
  virtual std::string identifier() const = 0;
  virtual ScreenMetrics screen() const = 0;
  virtual void PlayOneShot(const AudioClip& clip) = 0;
  // A line for the debug log. Lines often quote what came from outside (a server's list, a
  // URL, a library's error), so each is made valid UTF-8 with its control characters shown
  // escaped (`SafeText`) before the backend keeps, prints or hands it on.
  void Log(std::string_view line);
  // Opens an http or https URL in the system browser; anything else is refused.
  virtual bool OpenURL(std::string_view url) = 0;
  virtual HttpClient* http() { return nullptr; }
  virtual AdSdk* ads() { return nullptr; }

 protected:
  // Where a backend puts a log line; the line is clean text already.
  virtual void WriteLog(std::string_view line) = 0;
};

// The static face of the platform for game code, in the spirit of a game engine's
// Application/Screen/Debug classes. A backend installs itself with `SetCurrent`.
class Application {
 public:
  static void SetCurrent(Platform* platform);
  static Platform& Current();
  static bool HasCurrent();

  static RuntimePlatform platform() { return Current().runtime(); }
  static std::string identifier() { return Current().identifier(); }
  static ScreenMetrics screen() { return Current().screen(); }
  static void Log(std::string_view line) { Current().Log(line); }
  static bool OpenURL(std::string_view url) { return Current().OpenURL(url); }

  // A new generator: seeded from the clock, or from the run's seed when one is set.
  static std::unique_ptr<RandomSource> NewRandom();
  // Tests and `--seed` replace how generators are made.
  static void SetRandomFactory(std::function<std::unique_ptr<RandomSource>()> factory);
  static void SetSeed(std::uint64_t seed);
  static void ClearSeed();
  static Guid NewGuid();
};

// Only http and https URLs with a host may leave the game.
bool IsWebUrl(std::string_view url);

}  // namespace engine
