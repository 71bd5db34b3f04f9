#pragma once
// What a backend gives the game: the running platform, the screen, sound, the debug log,
// URLs, randomness, HTTP, the ad SDK and the storage of what is kept between runs. Game code reaches it
// through `Application`.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Resources.h"

namespace engine {

class HttpClient;
class AdSdk;
class Storage;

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

// A backend implements the protected calls; the engine does the rest alike on every one:
// a clip's name and every log line go into the run's record, a log line is made clean text,
// and only web links reach the backend's browser.
class Platform {
 public:
  virtual ~Platform() = default;
  virtual RuntimePlatform runtime() const = 0;
  virtual std::string identifier() const = 0;
  virtual ScreenMetrics screen() const = 0;
  // Plays a clip as a one-shot over whatever sounds already; nothing for no clip.
  void PlayOneShot(const AudioClip& clip);
  // A line for the debug log. Lines often quote what came from outside (a server's list, a
  // URL, a library's error), so each is made valid UTF-8 with its control characters shown
  // escaped (`SafeText`) before it is recorded and the backend shows it.
  void Log(std::string_view line);
  // Opens an http or https URL (`IsWebUrl`) in the system browser; anything else is refused
  // with a log line and never reaches the backend.
  bool OpenURL(std::string_view url);
  virtual HttpClient* http() { return nullptr; }
  virtual AdSdk* ads() { return nullptr; }
  // Where documents are kept between runs; none when nothing is kept.
  virtual Storage* storage() { return nullptr; }
  // Whether the game can be seen: false while the window is minimised or hidden, or the
  // page's tab is in the background. Frames may still run meanwhile.
  virtual bool onScreen() const { return true; }
  // Whether some of the game's files are still on their way: a page downloads what its
  // first screen does not draw once that screen is up. Asking starts them coming.
  virtual bool FilesArriving() { return false; }

  // What the run has played and logged, oldest first, for tests and the state dump. A long
  // session keeps the latest `kKeep` of each (trimmed in steps, so a busy session does not
  // shift the whole list with every line): memory does not grow without end.
  static constexpr std::size_t kKeep = 5000;
  std::vector<std::string> sounds;
  std::vector<std::string> log;

 protected:
  // Sounds the clip (a backend without sound does nothing).
  virtual void PlayClip(const ClipData& clip) = 0;
  // Shows a clean log line where the backend shows them (a terminal, the browser's
  // console); the record has it already.
  virtual void WriteLog(std::string_view line) = 0;
  // Hands a web link to the system's browser; false when that fails.
  virtual bool OpenLink(const std::string& url) = 0;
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
  static bool onScreen() { return Current().onScreen(); }

  // A new generator: the next numbered one (see TakeRandomNumber).
  static std::unique_ptr<RandomSource> NewRandom();
  // Generators are numbered: a number always makes the same draws, on every platform, so a
  // deal is replayed from its number alone. After SetSeed(n) the generators made are n, n + 1,
  // n + 2, ...; without a seed they count on from a number taken from the clock. This takes
  // the next number, as NewRandom would.
  static std::uint64_t TakeRandomNumber();
  // A test's own generator, when it has set a factory; none otherwise. The deal of a number
  // is the game's (cards::Shuffle): the engine only hands out the numbers.
  static std::unique_ptr<RandomSource> TestRandom();
  // Tests replace how generators are made; `--seed` sets where the numbers start.
  static void SetRandomFactory(std::function<std::unique_ptr<RandomSource>()> factory);
  static void SetSeed(std::uint64_t seed);
  static void ClearSeed();
  static Guid NewGuid();
};

// Only http and https URLs with a host may leave the game.
bool IsWebUrl(std::string_view url);

}  // namespace engine
