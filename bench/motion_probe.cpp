// How long a pointer motion takes to reach a window's pixels: the program is started on the
// X display, a finger (XTest's button and motion) presses at one point and drags to another,
// then moves back and forth between two points; each time, the probe reads the 8 × 8 pixels
// under the pointer's new place (MIT-SHM) until they change — the dragged card has arrived.
//
//   motion_probe [--rounds N] [--settle S] [--press X,Y] [--a X,Y] [--b X,Y] -- PROGRAM [ARGS...]
//
// Points are window pixels. Between moves the probe waits a random 25–60 ms, so a program that
// draws on a fixed tick is caught at every phase of it. Prints each round's milliseconds to
// stderr with --verbose, and one line: motion_ms p50=<ms> p95=<ms> max=<ms> rounds=<n> missed=<n>
// (a round is missed when nothing changed within a second).
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "XProbe.h"

namespace {

constexpr int kPatch = 8;  // the pixels looked at under the pointer

struct Point {
  int x = 0, y = 0;
};

bool ParsePoint(const char* text, Point& p) { return std::sscanf(text, "%d,%d", &p.x, &p.y) == 2; }

int Usage() {
  std::fprintf(
      stderr,
      "usage: motion_probe [--rounds N] [--settle S] [--press X,Y] [--a X,Y] [--b X,Y] [--verbose] -- "
      "PROGRAM [ARGS...]\n");
  return 2;
}

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 100;
  double settle = 2;
  bool verbose = false;
  Point press{330, 390}, a{120, 660}, b{400, 660};
  int i = 1;
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") {
      ++i;
      break;
    }
    const bool more = i + 1 < argc;
    if (arg == "--rounds" && more) rounds = std::atoi(argv[++i]);
    else if (arg == "--settle" && more) settle = std::atof(argv[++i]);
    else if (arg == "--press" && more && ParsePoint(argv[i + 1], press)) ++i;
    else if (arg == "--a" && more && ParsePoint(argv[i + 1], a)) ++i;
    else if (arg == "--b" && more && ParsePoint(argv[i + 1], b)) ++i;
    else if (arg == "--verbose") verbose = true;
    else return Usage();
  }
  if (i >= argc || rounds < 1) return Usage();

  Display* display = XOpenDisplay(nullptr);
  int event = 0, error = 0, major = 0, minor = 0;
  if (!display || !XTestQueryExtension(display, &event, &error, &major, &minor)) {
    std::fprintf(stderr, "motion_probe: no display with XTest ('%s')\n",
                 std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
    return 1;
  }
  xprobe::Launched run;
  if (!xprobe::Launch(display, argv + i, 30, run)) return 1;
  std::this_thread::sleep_for(std::chrono::duration<double>(settle));

  // Window pixels to the screen's: the pointer moves in the root window's coordinates.
  int originX = 0, originY = 0;
  Window child;
  XTranslateCoordinates(display, run.window, DefaultRootWindow(display), 0, 0, &originX, &originY, &child);
  auto moveTo = [&](Point p) {
    XTestFakeMotionEvent(display, -1, originX + p.x, originY + p.y, CurrentTime);
    XFlush(display);
  };

  // The finger goes down on the card and drags it to the first point.
  moveTo(press);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XFlush(display);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  for (int step = 1; step <= 20; ++step) {
    moveTo({press.x + (a.x - press.x) * step / 20, press.y + (a.y - press.y) * step / 20});
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  auto pixels = std::make_unique<xprobe::WindowPixels>(display, run.window);
  std::vector<unsigned char> before(kPatch * kPatch * 4);
  auto same = [&](const XImage* image) {
    for (int y = 0; y < kPatch; ++y)
      if (std::memcmp(image->data + y * image->bytes_per_line, before.data() + y * kPatch * 4, kPatch * 4) !=
          0)
        return false;
    return true;
  };
  std::mt19937 random(26);
  std::uniform_int_distribution<int> pause(25, 60);
  std::vector<double> ms;
  int missed = 0;
  for (int round = 0; round < rounds; ++round) {
    const Point to = round % 2 == 0 ? b : a;
    const XImage* image = pixels->Grab(to.x - kPatch / 2, to.y - kPatch / 2, kPatch, kPatch);
    if (!image) break;
    for (int y = 0; y < kPatch; ++y)
      std::memcpy(before.data() + y * kPatch * 4, image->data + y * image->bytes_per_line, kPatch * 4);
    const auto sent = xprobe::Clock::now();
    moveTo(to);
    double took = -1;
    while (xprobe::MsSince(sent) < 1000) {
      image = pixels->Grab(to.x - kPatch / 2, to.y - kPatch / 2, kPatch, kPatch);
      if (image && !same(image)) {
        took = xprobe::MsSince(sent);
        break;
      }
    }
    if (took < 0) ++missed;
    else ms.push_back(took);
    if (verbose) std::fprintf(stderr, "round %d: %.2f ms\n", round + 1, took);
    std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
  }
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XFlush(display);
  pixels.reset();  // before the display closes

  kill(run.pid, SIGTERM);
  for (int tries = 0; tries < 200 && waitpid(run.pid, nullptr, WNOHANG) != run.pid; ++tries) {
    if (tries == 199) {
      kill(run.pid, SIGKILL);
      waitpid(run.pid, nullptr, 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  XCloseDisplay(display);
  std::printf("motion_ms p50=%.2f p95=%.2f max=%.2f rounds=%zu missed=%d\n", Percentile(ms, 0.5),
              Percentile(ms, 0.95), ms.empty() ? -1.0 : *std::max_element(ms.begin(), ms.end()), ms.size(),
              missed);
  return ms.empty() ? 1 : 0;
}
