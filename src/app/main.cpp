// solitaire: the game in a window, or headless for tests, bug reports and benchmarks.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#include "ads/AdSettings.h"
#include "app/Files.h"
#include "app/FrameHash.h"
#include "app/Options.h"
#include "app/ScriptRunner.h"
#include "app/SolveCommand.h"
#include "app/StateDumper.h"
#include "platform/AdSdk.h"
#include "platform/DataFolders.h"
#include "platform/FramePacer.h"
#include "platform/PreviewAdSdk.h"
#include "platform/Resources.h"
#include "platform/Storage.h"
#include "platform/World.h"
#include "platform/curl/CurlHttpClient.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/sdl/SdlPlatform.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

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
  // Solving needs no window, no scene and no sound: only the rules and the seed's deck.
  if (options.solve) return RunSolve(options);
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
  if (!options.houseAds.empty()) SetHouseAdEndpoint(options.houseAds);

  // Services the backends hand to the game; they outlive the world.
  // The window's transfers run in the fetch helper, so that its process never loads libcurl
  // and its TLS libraries; headless runs keep them in process, as the tests do.
  engine::CurlSettings httpSettings;
  httpSettings.inHelper = !options.headless;
  engine::CurlHttpClient http(httpSettings);
  // This build has no ad network: loads fail at once and the game goes on, or placeholders
  // show where the banner and the interstitial would be.
  engine::NoAdSdk noAds;
  engine::PreviewAdSdk previewAds;
  engine::AdSdk& ads = options.previewAds ? static_cast<engine::AdSdk&>(previewAds) : noAds;

  // What is kept between runs: the folder --data names; else, in a window, the user's data
  // folder; headless runs keep nothing without --data, so tests and scripts leave no trace.
  std::unique_ptr<engine::FolderStorage> storage;
  const std::string dataFolder = !options.data.empty() ? options.data
                                 : options.headless    ? std::string()
                                                       : engine::FolderStorage::UserDataFolder("solitaire");
  std::string storageError;
  if (!dataFolder.empty()) {
    storage = std::make_unique<engine::FolderStorage>(dataFolder);
    if (!storage->Open(storageError)) {
      if (!options.data.empty()) {
        std::fprintf(stderr, "solitaire: --data: %s\n", storageError.c_str());
        return 2;
      }
      storage.reset();  // the game plays on, keeping nothing, and says so below
    }
  }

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
    headless->SetHttp(&http);
    headless->SetAds(&ads);
    headless->SetStorage(storage.get());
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
    // The fetch helper starts once the first frame is up: the home screen asks for its house
    // ads at once, and those wait a frame rather than the window waiting for the helper.
    http.Hold();
    desktop->SetHttp(&http);
    desktop->SetAds(&ads);
    desktop->SetStorage(storage.get());
    platform = desktop.get();
    sounds = &desktop->sounds;
    log = &desktop->log;
  }
  engine::Application::SetCurrent(platform);
  if (!storageError.empty()) platform->Log("Nothing is kept between runs: " + storageError);

  ApplyChoices(options);

  // The scenes, art and sounds: the build's own folders, or those installed beside the game.
  const engine::DataFolders data = engine::FindDataFolders("solitaire");
  engine::Resources::Get().SetAssetDir(data.assets);
  engine::SceneLibrary scenes(data.scenes);
  engine::World world(*platform, scenes);
  previewAds.Attach(world);
  if (!world.LoadSceneNow(options.scene)) {
    std::fprintf(stderr, "solitaire: cannot load scene '%s': %s\n", options.scene.c_str(),
                 world.lastError().c_str());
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
      // Game time runs faster than the wall clock; while a request is out, give the network
      // up to a frame's worth of real time per frame, so replies land as they would on a phone.
      if (http.Busy()) http.Wait(static_cast<int>(kFrame * 1000));
      world.Step(kFrame);
      return true;
    };
  } else {
    // A script's frames step exactly as headless ones, shown at 60 a second; the input is
    // read once the frame's moment has come, just before the frame is built.
    frame = [&, nextFrame = std::chrono::steady_clock::now()]() mutable {
      std::this_thread::sleep_until(nextFrame);
      nextFrame = std::max(nextFrame + std::chrono::microseconds(16667), std::chrono::steady_clock::now());
      if (!desktop->PollEvents(world)) {
        quit = true;
        return false;
      }
      world.Step(kFrame);
      desktop->Present(world.BuildDrawList());
      http.Release();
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
    while (frame()) {}
  }

  if (desktop && !quit && status == 0) {
    // Play on in the window until it closes. Input is read just before each frame is built
    // and the frame is shown as soon as it is drawn; one whose picture is unchanged is not
    // drawn, and while nothing moves the window sleeps until input or the next due moment.
    const auto start = std::chrono::steady_clock::now();
    auto now = [&] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    engine::FramePacer pacer(world);
    std::uint64_t lastHash = 0;
    bool open = true;
    while (true) {
      pacer.Step(now(), [&] { open = desktop->PollEvents(world); });
      if (!open || (options.seconds && world.time() >= *options.seconds)) break;
      const auto list = world.BuildDrawList();
      const auto screen = platform->screen();
      const std::uint64_t hash = FrameHash(list, screen.width, screen.height);
      const bool changed = hash != lastHash || desktop->needsPresent();
      if (changed) {
        desktop->Present(list);
        http.Release();
        lastHash = hash;
      }
      double due = pacer.NextFrameAt(changed);
      // The fetch helper is ended in a frame once it has been idle for ten seconds.
      if (http.helperProcess()) due = std::min(due, pacer.lastFrame() + 10.5);
      due = std::min(due, now() + desktop->CloseIdleSound());
      if (options.seconds) due = std::min(due, pacer.lastFrame() + (*options.seconds - world.time()));
      desktop->WaitForInput(due - now());
      // A mouse reporting a thousand times a second still gets frames at a bounded rate.
      if (const double early = pacer.soonestFrame() - now(); early > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(early));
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
