// Starts a program on an X display and times it from the start until its first top-level
// window is mapped; then lets it run on for a while and reads its peak resident memory
// before ending it. One method for every program measured, so the figures compare.
//
//   window_probe [--settle SECONDS] [--timeout SECONDS] -- PROGRAM [ARGS...]
//
// Prints one line: map_ms=<ms> peak_kib=<KiB> rss_kib=<KiB>. The map is seen as a MapNotify
// on the root window (substructure events), so use a display with no other clients mapping
// windows (a private Xvfb) and no window manager reparenting them.
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// "VmHWM" (peak) or "VmRSS" (now) of a process, in KiB; -1 when it cannot be read.
long StatusKiB(pid_t pid, const char* key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key) + 1);
  return -1;
}

int Usage() {
  std::fprintf(stderr, "usage: window_probe [--settle SECONDS] [--timeout SECONDS] -- PROGRAM [ARGS...]\n");
  return 2;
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
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, True);

  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("window_probe: fork");
    return 1;
  }
  if (pid == 0) {
    close(ConnectionNumber(display));
    execvp(argv[i], argv + i);
    std::perror("window_probe: exec");
    _exit(127);
  }

  double mapMs = -1;
  const int fd = ConnectionNumber(display);
  while (mapMs < 0) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && event.xmap.event == root && !event.xmap.override_redirect) {
        mapMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        break;
      }
    }
    if (mapMs >= 0) break;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      std::fprintf(stderr, "window_probe: %s ended before it mapped a window\n", argv[i]);
      return 1;
    }
    if (std::chrono::duration<double>(Clock::now() - start).count() > timeout) {
      std::fprintf(stderr, "window_probe: %s mapped no window in %.0f s\n", argv[i], timeout);
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return 1;
    }
    fd_set in;
    FD_ZERO(&in);
    FD_SET(fd, &in);
    timeval wait{0, 2000};
    select(fd + 1, &in, nullptr, nullptr, &wait);
  }

  std::this_thread::sleep_for(std::chrono::duration<double>(settle));
  const long peak = StatusKiB(pid, "VmHWM:");
  const long rss = StatusKiB(pid, "VmRSS:");
  kill(pid, SIGTERM);
  for (int tries = 0; tries < 200; ++tries) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) break;
    if (tries == 199) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  XCloseDisplay(display);
  std::printf("map_ms=%.1f peak_kib=%ld rss_kib=%ld\n", mapMs, peak, rss);
  return 0;
}
