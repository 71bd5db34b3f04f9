// Starts a program on an X display and times it from the exec until its first top-level
// window shows a drawn picture; then lets it run on for a while, ends it, and reads its peak
// resident memory. One method for every program measured, so the figures compare.
//
//   window_probe [--settle SECONDS] [--timeout SECONDS] -- PROGRAM [ARGS...]
//
// Prints one line: map_ms=<ms> paint_ms=<ms> peak_kib=<KiB>. The window is found by its
// MapNotify on the root window (substructure events), so use a display with no other
// clients mapping windows (a private Xvfb) and no window manager reparenting them. From the
// map on, the window's pixels are read every 0.5 ms (shared memory when the server offers
// it); the first frame is painted when a grid of samples across it holds at least
// `kDrawnColours` different colours: a window that is blank, cleared or filled with one
// colour does not count, a drawn scene does. The peak is the child's maximum resident set
// as wait4 reports it, the figure GNU time prints.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>

#include "XProbe.h"

namespace {

constexpr int kGrid = 24;         // samples across and down the window
constexpr int kDrawnColours = 8;  // distinct colours in the samples that make a picture

int Usage() {
  std::fprintf(stderr, "usage: window_probe [--settle SECONDS] [--timeout SECONDS] -- PROGRAM [ARGS...]\n");
  return 2;
}

// Whether the window shows a picture now; false while it cannot be read (not yet viewable).
bool Drawn(Display* display, Window window, xprobe::WindowPixels& pixels) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, window, &a) || a.width < 2 || a.height < 2) return false;
  XImage* image = pixels.Grab(0, 0, a.width, a.height);
  if (!image) return false;
  std::set<unsigned long> colours;
  for (int gy = 0; gy < kGrid; ++gy)
    for (int gx = 0; gx < kGrid; ++gx)
      colours.insert(
          XGetPixel(image, (2 * gx + 1) * a.width / (2 * kGrid), (2 * gy + 1) * a.height / (2 * kGrid)));
  return colours.size() >= kDrawnColours;
}

}  // namespace

int main(int argc, char** argv) {
  double settle = 3, timeout = 30;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if ((arg == "--settle" || arg == "--timeout") && i + 1 < argc) {
      (arg == "--settle" ? settle : timeout) = std::atof(argv[++i]);
    } else {
      return Usage();
    }
  }
  if (i >= argc) return Usage();

  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "window_probe: cannot open the display '%s'\n",
                 std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
    return 1;
  }
  xprobe::Launched run;
  if (!xprobe::Launch(display, argv + i, timeout, run)) return 1;

  auto fail = [&](const char* why) {
    std::fprintf(stderr, "window_probe: %s %s\n", argv[i], why);
    kill(run.pid, SIGKILL);
    waitpid(run.pid, nullptr, 0);
    return 1;
  };

  double paintMs = -1;
  {
    xprobe::WindowPixels pixels(display, run.window);
    while (!Drawn(display, run.window, pixels)) {
      if (waitpid(run.pid, nullptr, WNOHANG) == run.pid) {
        std::fprintf(stderr, "window_probe: %s ended before it drew a picture\n", argv[i]);
        return 1;
      }
      if (xprobe::MsSince(run.start) > timeout * 1000) return fail("drew no picture in time");
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    paintMs = xprobe::MsSince(run.start);
  }

  std::this_thread::sleep_for(std::chrono::duration<double>(settle));
  kill(run.pid, SIGTERM);
  rusage usage{};
  int status = 0;
  for (int tries = 0; tries < 200; ++tries) {
    if (wait4(run.pid, &status, WNOHANG, &usage) == run.pid) break;
    if (tries == 199) {
      kill(run.pid, SIGKILL);
      wait4(run.pid, &status, 0, &usage);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  XCloseDisplay(display);
  std::printf("map_ms=%.1f paint_ms=%.1f peak_kib=%ld\n", run.mapMs, paintMs, usage.ru_maxrss);
  return 0;
}
