// solitaire: the game in a window, or headless for tests, bug reports and benchmarks.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "app/Files.h"
#include "app/Options.h"
#include "app/ScriptRunner.h"
#include "app/StateDumper.h"
#include "ads/AdSettings.h"
#include "platform/AdSdk.h"
#include "platform/World.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/sdl/SdlPlatform.h"
#if SOLITAIRE_HAVE_CURL
#include "platform/curl/CurlHttpClient.h"
#endif
#include "shell/Global.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Hashes what a frame shows, so an unchanged frame lets the window sleep.
std::size_t HashOf(const engine::DrawList& list) {
  std::size_t h = list.items.size();
  auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
  auto f = [&](float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    mix(bits);
  };
  for (const auto& i : list.items) {
    f(i.rect.x), f(i.rect.y), f(i.rect.w), f(i.rect.h), f(i.z), f(i.color.a), f(i.color.r);
    mix(reinterpret_cast<std::uintptr_t>(i.sprite.get()));
    mix(std::hash<std::string>{}(i.text));
  }
  f(list.orthographicSize);
  return h;
}

// Scripts are small; a bound keeps a wrong path (a device, a pipe) from reading for ever.
constexpr std::size_t kMaxScriptBytes = 1024 * 1024;

// Writes what a run produces: a dump or a screenshot, naming what failed and why.
bool WriteOutput(const char* what, const std::string& path, std::string_view bytes, std::string& error) {
  std::string why;
  if (WriteWholeFile(path, bytes, why)) return true;
  error = std::string("cannot write ") + what + " to " + path + ": " + why;
  return false;
}

engine::RuntimePlatform PlatformNamed(const std::string& name) {
  if (name == "android") return engine::RuntimePlatform::Android;
  if (name == "ios") return engine::RuntimePlatform::IPhone;
  if (name == "windows") return engine::RuntimePlatform::WindowsDesktop;
  return engine::RuntimePlatform::Other;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "solitaire: %s\n\n%s", error.c_str(), Usage());
    return 2;
  }
  if (options.help) {
    std::fputs(Usage(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("solitaire %s\n", SOLITAIRE_VERSION);
    return 0;
  }
  ScriptRunner script;
  if (!options.script.empty()) {
    std::string text, why;
    if (!ReadFileUpTo(options.script, kMaxScriptBytes, text, why)) {
      std::fprintf(stderr, "solitaire: cannot read script '%s': %s\n", options.script.c_str(), why.c_str());
      return 2;
    }
    if (!script.Parse(text, error)) {
      std::fprintf(stderr, "solitaire: %s: %s\n", options.script.c_str(), error.c_str());
      return 2;
    }
  }
  if (options.seed) engine::Application::SetSeed(*options.seed);
  if (!options.houseAds.empty()) SetHouseAdEndpoint(options.houseAds);

  // Services the backends hand to the game; they outlive the world.
#if SOLITAIRE_HAVE_CURL
  engine::CurlHttpClient http;
#endif
  engine::NoAdSdk ads;  // this build has no ad network: loads fail at once and the game goes on

  // The backend.
  std::unique_ptr<engine::HeadlessPlatform> headless;
  std::unique_ptr<engine::sdl::SdlPlatform> desktop;
  engine::Platform* platform = nullptr;
  std::vector<std::string>* sounds = nullptr;
  std::vector<std::string>* log = nullptr;
  const std::vector<std::string> noUrls;
  const std::vector<std::string>* openedUrls = &noUrls;  // the window hands links to the browser unrecorded
  if (options.headless) {
    engine::ScreenMetrics screen{options.width ? options.width : 1080, options.height ? options.height : 1920,
                                 options.dpi.value_or(420)};
    headless = std::make_unique<engine::HeadlessPlatform>(screen);
    if (!options.platform.empty()) headless->SetRuntime(PlatformNamed(options.platform));
#if SOLITAIRE_HAVE_CURL
    headless->SetHttp(&http);
#endif
    headless->SetAds(&ads);
    platform = headless.get();
    sounds = &headless->sounds;
    log = &headless->log;
    openedUrls = &headless->openedUrls;
  } else {
    desktop = std::make_unique<engine::sdl::SdlPlatform>();
    engine::sdl::WindowOptions window{options.width, options.height, options.dpi.value_or(-1)};
    if (!desktop->Open(window, error)) {
      std::fprintf(stderr, "solitaire: cannot open a window: %s\n(try --headless)\n", error.c_str());
      return 1;
    }
#if SOLITAIRE_HAVE_CURL
    desktop->SetHttp(&http);
#endif
    desktop->SetAds(&ads);
    platform = desktop.get();
    sounds = &desktop->sounds;
    log = &desktop->log;
  }
  engine::Application::SetCurrent(platform);

  // The player's choices, before the first scene reads them.
  if (options.game) Global::SetGame(*options.game);
  if (options.mode) Global::SetMode(*options.mode == "hard" ? Global::eMode::HARD : Global::eMode::EASY);

  engine::SceneLibrary scenes;
  engine::World world(*platform, scenes);
  if (!world.LoadSceneNow(options.scene)) {
    std::fprintf(stderr, "solitaire: cannot load scene '%s': %s\n", options.scene.c_str(), world.lastError().c_str());
    return 1;
  }

  auto screenshot = [&](const std::string& file, std::string& why) {
    const auto s = platform->screen();
    std::string png;
    if (!engine::sdl::ScreenshotPng(world.BuildDrawList(), s.width, s.height, png, why)) {
      why = "cannot make screenshot: " + why;
      return false;
    }
    return WriteOutput("screenshot", file, png, why);
  };
  auto dump = [&](const std::string& file, std::string& why) {
    return WriteOutput("dump", file, DumpText(DumpState(world, *sounds, *log, *openedUrls)), why);
  };

  // One frame: headless steps exactly; the window also reads input and draws.
  const double limit = options.seconds.value_or(options.script.empty() ? 1.0 : 1e12);
  bool quit = false;
  std::function<bool()> frame;
  if (headless) {
    frame = [&] {
      if (world.time() + kFrame / 2 > limit) return false;
#if SOLITAIRE_HAVE_CURL
      // Game time runs faster than the wall clock; while a request is out, give the network
      // up to a frame's worth of real time per frame, so replies land as they would on a phone.
      if (http.Busy()) http.Wait(static_cast<int>(kFrame * 1000));
#endif
      world.Step(kFrame);
      return true;
    };
  } else {
    frame = [&] {
      if (!desktop->PollEvents(world)) {
        quit = true;
        return false;
      }
      world.Step(kFrame);
      desktop->Present(world.BuildDrawList());
      return true;
    };
  }

  int status = 0;
  if (!options.script.empty()) {
    if (!script.Run(world, {frame, dump, screenshot}, error)) {
      std::fprintf(stderr, "solitaire: %s: %s\n", options.script.c_str(), error.c_str());
      status = script.writeFailed() ? 1 : 2;
    }
  } else if (headless) {
    while (frame()) {
    }
  }

  if (desktop && !quit && status == 0) {
    // Play on in the window until it closes; sleep while nothing moves.
    auto last = std::chrono::steady_clock::now();
    std::size_t lastHash = 0;
    int stillFrames = 0;
    const bool timed = options.seconds.has_value();
    while (desktop->PollEvents(world)) {
      const auto now = std::chrono::steady_clock::now();
      const double dt = std::min(0.1, std::chrono::duration<double>(now - last).count());
      last = now;
      world.Step(dt);
      if (timed && world.time() >= *options.seconds) break;
      auto list = world.BuildDrawList();
      const std::size_t hash = HashOf(list);
      bool busy = world.tweens().activeCount() > 0 || world.pendingDelays() > 0 || world.pointerPressed();
#if SOLITAIRE_HAVE_CURL
      busy = busy || http.Busy();
#endif
      stillFrames = (!busy && hash == lastHash) ? stillFrames + 1 : 0;
      lastHash = hash;
      if (stillFrames > 2) {
        desktop->WaitForInput(100);
        continue;
      }
      desktop->Present(list);
    }
  }

  // Both outputs are tried; either failing fails the run.
  if (!options.dump.empty() && !dump(options.dump, error)) {
    std::fprintf(stderr, "solitaire: %s\n", error.c_str());
    status = status ? status : 1;
  }
  if (!options.screenshot.empty() && !screenshot(options.screenshot, error)) {
    std::fprintf(stderr, "solitaire: %s\n", error.c_str());
    status = status ? status : 1;
  }
  return status;
}
