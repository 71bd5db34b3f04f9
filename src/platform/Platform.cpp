#include "platform/Platform.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <optional>
#include <random>

#include "platform/SafeText.h"

namespace engine {
namespace {

Platform* g_current = nullptr;
std::function<std::unique_ptr<RandomSource>()> g_factory;
std::optional<std::uint64_t> g_seed;
std::uint64_t g_draws = 0;

// The 64-bit Mersenne Twister is fixed to the bit by the C++ standard, but its distributions
// are not: each standard library scales the draws its own way, so a seed would deal one game
// on the desktop and another in the page. The bounded draw is therefore our own: Lemire's
// unbiased multiply-and-reject, which is also what the desktop's library did, so every seed
// keeps the deal it always had.
__extension__ typedef unsigned __int128 Wide;  // both compilers have it; -Wpedantic wants it named

class MersenneSource final : public RandomSource {
 public:
  explicit MersenneSource(std::uint64_t seed) : engine_(seed) {}
  int Range(int n) override {
    if (n <= 1) return 0;
    const auto range = static_cast<std::uint64_t>(n);
    Wide product = static_cast<Wide>(engine_()) * range;
    auto low = static_cast<std::uint64_t>(product);
    if (low < range) {
      const std::uint64_t threshold = (0 - range) % range;
      while (low < threshold) {
        product = static_cast<Wide>(engine_()) * range;
        low = static_cast<std::uint64_t>(product);
      }
    }
    return static_cast<int>(product >> 64);
  }

 private:
  std::mt19937_64 engine_;
};

std::mt19937_64& GuidEngine() {
  static std::mt19937_64 engine(std::random_device{}());
  return engine;
}

// Trimmed in steps of a quarter, so a busy session does not shift the whole list each time.
void Record(std::vector<std::string>& lines, std::string line) {
  if (lines.size() >= Platform::kKeep + Platform::kKeep / 4)
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(lines.size() - Platform::kKeep));
  lines.push_back(std::move(line));
}

}  // namespace

void Platform::PlayOneShot(const AudioClip& clip) {
  if (!clip) return;
  Record(sounds, clip->name);
  PlayClip(*clip);
}

void Platform::Log(std::string_view line) {
  std::string clean = SafeText(line);
  WriteLog(clean);
  Record(log, std::move(clean));
}

bool Platform::OpenURL(std::string_view url) {
  if (!IsWebUrl(url)) {
    Log("Refused to open '" + std::string(url) + "': only http and https links open");
    return false;
  }
  return OpenLink(std::string(url));
}

void Application::SetCurrent(Platform* platform) { g_current = platform; }
bool Application::HasCurrent() { return g_current != nullptr; }
Platform& Application::Current() {
  if (!g_current) {  // a backend must be installed before the game runs
    std::fputs("Application: no platform is installed (no game is running)\n", stderr);
    std::terminate();
  }
  return *g_current;
}

std::unique_ptr<RandomSource> Application::NewRandom() {
  if (g_factory) return g_factory();
  return std::make_unique<MersenneSource>(TakeRandomNumber() * 1000003u);
}

std::uint64_t Application::TakeRandomNumber() {
  if (!g_seed) {
    // Nine digits from the clock: a deal number a player can read out.
    const auto clock = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    g_seed = 100000000u + static_cast<std::uint64_t>(clock) % 900000000u;
    g_draws = 0;
  }
  return *g_seed + g_draws++;
}

std::unique_ptr<RandomSource> Application::TestRandom() { return g_factory ? g_factory() : nullptr; }

void Application::SetRandomFactory(std::function<std::unique_ptr<RandomSource>()> factory) {
  g_factory = std::move(factory);
}

void Application::SetSeed(std::uint64_t seed) {
  g_seed = seed;
  g_draws = 0;
  GuidEngine().seed(seed ^ 0x9E3779B97F4A7C15ull);
}

void Application::ClearSeed() { g_seed.reset(); }

Guid Application::NewGuid() { return {GuidEngine()(), GuidEngine()()}; }

bool IsWebUrl(std::string_view url) {
  std::string lower;
  for (char c : url.substr(0, 8)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::size_t start = 0;
  if (lower.starts_with("https://")) start = 8;
  else if (lower.starts_with("http://")) start = 7;
  else return false;
  if (url.size() <= start) return false;
  for (char c : url)
    if (static_cast<unsigned char>(c) < 0x21 || c == '"' || c == '\\' || c == '`') return false;
  const char first = url[start];
  return first != '/' && first != '?' && first != '#';
}

}  // namespace engine
