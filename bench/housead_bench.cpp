// House-ad lists of hostile pictures against the panel, through the real HTTP client and our
// house-ad server on loopback, on the headless backend: a panel with one slot per entry, so
// every picture of a list is fetched in the same run. For each list it reports the first
// frame (the scene starts, libcurl loads, the list is asked for) and the longest of the
// frames after it (wall clock, the step and the draw list), and how far the peak resident set
// rose above where it stood before the list (VmHWM, reset between lists through
// /proc/self/clear_refs). bench/housead_rss.sh measures the game itself under GNU time.
//
//   housead_bench               every list, one table
//   housead_bench --write DIR   the hostile pictures and a list file naming them, for
//                               `housead_server --root DIR` and `solitaire --house-ads URL`
//
// The exit status is 1 when a hostile list raises the peak by more than 64 MiB or holds a
// frame longer than 50 ms.
#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "HouseAdServer.h"
#include "ads/AdSettings.h"
#include "ads/TestPictures.h"
#include "platform/Components.h"
#include "platform/curl/CurlHttpClient.h"

namespace {

using namespace testing_support;

// A folder of its own under the system's temporary folder, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "solitaire-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) bench::Fail("cannot make a scratch folder");
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ + "/" + name, std::ios::binary) << bytes;
  }

 private:
  std::string path_;
};

struct Picture {
  std::string file;
  std::string bytes;
};

struct List {
  const char* label;
  bool hostile;
  std::vector<Picture> pictures;
};

// Pixels that do not compress: the most work a picture at the limit can ask of the decoder.
std::string NoisePng(int width, int height) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  std::uint32_t x = 1;
  auto* p = static_cast<std::uint32_t*>(s->pixels);
  for (int i = 0; i < width * height; ++i) p[i] = (x = x * 1664525u + 1013904223u);
  std::vector<char> buffer(static_cast<std::size_t>(width) * height * 5 + (1 << 16));
  SDL_RWops* rw = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
  IMG_SavePNG_RW(s, rw, 0);
  const auto size = SDL_RWtell(rw);
  SDL_RWclose(rw);
  SDL_FreeSurface(s);
  return std::string(buffer.data(), static_cast<std::size_t>(size));
}

std::vector<List> Lists() {
  return {
      {"benign: three 640 x 100 banners",
       false,
       {{"a.png", Encoded("png", 640, 100, 40, 140, 80)},
        {"b.png", Encoded("png", 640, 100, 40, 90, 180)},
        {"c.png", Encoded("png", 640, 100, 200, 90, 40)}}},
      {"hostile: tiny files claiming a huge size, other formats",
       true,
       {{"bomb.gif", Gif(16384, 16384, {{16384, 16384, false}})},
        {"late-frame.gif", Gif(16, 16, {{16, 16}, {16384, 16384, false}})},
        {"bomb.bmp", BmpBomb()},
        {"bomb.svg", Svg(20000, 20000)},
        {"bomb.qoi", Qoi(20000, 20000)},
        {"bomb.tga", Tga()},
        {"bomb.png", PngHeader(16384, 16384)},
        {"bomb.jpg", JpegHeader(20000, 20000)},
        {"bomb.webp", WebpHeader(16384, 16384)}}},
      {"hostile: pictures at the limit (1024 x 1024), arriving together",
       true,
       {{"limit.png", Encoded("png", 1024, 1024)},
        {"limit.jpg", Encoded("jpg", 1024, 1024)},
        {"limit.gif", Gif(1024, 1024, {{1024, 1024}})},
        {"noise.png", NoisePng(1024, 1024)}}},
  };
}

std::string ListFile(const List& list) {
  std::string text;
  for (const Picture& p : list.pictures) text += "{base}/" + p.file + ",https://example.com/" + p.file + "\n";
  return text;
}

long StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  return -1;
}

// Lets the peak resident set start again from the current one.
void ResetPeak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

nlohmann::json PanelScene(std::size_t slots) {
  nlohmann::json children = nlohmann::json::array();
  for (std::size_t i = 0; i < slots; ++i)
    children.push_back(
        {{"name", "Banner" + std::to_string(i + 1)},
         {"rect", {{"position", {0, 100.0 * static_cast<double>(i)}}, {"size", {600, 94}}}},
         {"components", {{{"type", "Image"}, {"sprite", "ui/housead"}}, {{"type", "Button"}}}}});
  const nlohmann::json panel = {
      {"name", "HouseAd"},
      {"rect", {{"size", {640, 100.0 * static_cast<double>(slots)}}}},
      {"components", {{{"type", "CanvasGroup"}}, {{"type", "BrivaneAd"}, {"Ad", "MainCanvas/HouseAd"}}}},
      {"children", children}};
  const nlohmann::json camera = {{"name", "Main Camera"},
                                 {"position", {0, 0, -10}},
                                 {"components", {{{"type", "Camera"}, {"size", 960}}}}};
  const nlohmann::json canvas = {{"name", "MainCanvas"},
                                 {"components", {{{"type", "Canvas"}}}},
                                 {"children", nlohmann::json::array({panel})}};
  return {{"objects", nlohmann::json::array({camera, canvas})}};
}

struct Result {
  double firstFrameMs = 0;    // starts the scene, loads libcurl and sends the list request
  double longestFrameMs = 0;  // of the frames after it, while the list and pictures come in
  long peakRiseKiB = 0;
  int shown = 0;
  std::vector<std::string> log;
};

Result Run(const List& list) {
  ScratchDir dir;
  for (const Picture& p : list.pictures) dir.Write(p.file, p.bytes);
  dir.Write("link.txt", ListFile(list));
  HouseAdServer server({dir.path()});
  std::string error;
  if (!server.Start(error)) bench::Fail(error);
  SetHouseAdEndpoint(server.base() + "/sp/ad_system/link.php");

  ResetPeak();
  const long before = StatusKiB("VmHWM:");
  Result result;
  {
    engine::CurlHttpClient http;
    engine::HeadlessGame game;
    game.platform.SetHttp(&http);
    game.scenes.AddScene("Scenes/HouseAdBench", PanelScene(list.pictures.size()));
    if (!game.Load("Scenes/HouseAdBench")) bench::Fail(game.world.lastError());
    int frames = 0;
    auto frame = [&] {
      const auto start = std::chrono::steady_clock::now();
      bench::EngineFrame(game);
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      if (frames++ == 0) result.firstFrameMs = ms;
      else result.longestFrameMs = std::max(result.longestFrameMs, ms);
    };
    frame();
    for (int i = 0; i < 4000 && http.Busy(); ++i) {
      http.Wait(5);
      frame();
    }
    for (int i = 0; i < 10; ++i) frame();
    game.world.ForEachObject([&](engine::GameObject& o) {
      const auto* image = o.GetComponent<engine::Image>();
      if (image && o.GetComponent<engine::Button>() && image->sprite && image->sprite->texture &&
          image->sprite->texture->path.empty())
        ++result.shown;
    });
    result.log = game.platform.log;
    result.peakRiseKiB = StatusKiB("VmHWM:") - before;
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--write") {
    // One folder per list, each with its list file, for housead_server.
    const std::vector<List> lists = Lists();
    const char* names[] = {"benign", "bombs", "limit"};
    for (std::size_t i = 0; i < lists.size(); ++i) {
      const std::filesystem::path folder = std::filesystem::path(argv[2]) / names[i];
      std::filesystem::create_directories(folder);
      for (const Picture& p : lists[i].pictures) std::ofstream(folder / p.file, std::ios::binary) << p.bytes;
      std::ofstream(folder / "link.txt", std::ios::binary) << ListFile(lists[i]);
      // One list file per picture as well: the game's own panel has a single slot.
      for (const Picture& p : lists[i].pictures)
        std::ofstream(folder / (p.file + ".txt"), std::ios::binary)
            << "{base}/" << p.file << ",https://example.com/" << p.file << "\n";
      std::printf("%s\n", folder.c_str());
    }
    return 0;
  }
  if (argc != 1) {
    std::fprintf(stderr, "usage: housead_bench [--write DIR]\n");
    return 2;
  }
  bool met = true;
  std::printf("%-64s %9s %9s %14s %6s\n", "list", "1st frame", "longest", "peak RSS rise", "shown");
  for (const List& list : Lists()) {
    const Result r = Run(list);
    std::printf("%-64s %6.1f ms %6.1f ms %10.1f MiB %4d/%zu\n", list.label, r.firstFrameMs, r.longestFrameMs,
                r.peakRiseKiB / 1024.0, r.shown, list.pictures.size());
    for (const std::string& line : r.log) std::printf("    %s\n", line.c_str());
    if (list.hostile && (std::max(r.firstFrameMs, r.longestFrameMs) > 50 || r.peakRiseKiB > 64 * 1024))
      met = false;
  }
  std::printf("%s\n", met ? "hostile lists: within 64 MiB and 50 ms" : "hostile lists: over the limits");
  return met ? 0 : 1;
}
