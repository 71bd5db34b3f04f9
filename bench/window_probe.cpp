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
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kGrid = 24;         // samples across and down the window
constexpr int kDrawnColours = 8;  // distinct colours in the samples that make a picture

int Usage() {
  std::fprintf(stderr, "usage: window_probe [--settle SECONDS] [--timeout SECONDS] -- PROGRAM [ARGS...]\n");
  return 2;
}

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Reads a window's pixels, through shared memory when the server has it.
class WindowPixels {
 public:
  WindowPixels(Display* display, Window window) : display_(display), window_(window) {}
  ~WindowPixels() { Release(); }
  WindowPixels(const WindowPixels&) = delete;
  WindowPixels& operator=(const WindowPixels&) = delete;

  // Whether the window shows a picture now; false while it cannot be read (not yet viewable).
  bool Drawn() {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display_, window_, &a) || a.map_state != IsViewable || a.width < 2 ||
        a.height < 2)
      return false;
    XImage* image = Grab(a);
    if (!image) return false;
    std::set<unsigned long> colours;
    for (int gy = 0; gy < kGrid; ++gy)
      for (int gx = 0; gx < kGrid; ++gx)
        colours.insert(
            XGetPixel(image, (2 * gx + 1) * a.width / (2 * kGrid), (2 * gy + 1) * a.height / (2 * kGrid)));
    if (!shm_) XDestroyImage(image);
    return colours.size() >= kDrawnColours;
  }

 private:
  XImage* Grab(const XWindowAttributes& a) {
    if (XShmQueryExtension(display_)) {
      if (!shm_ || a.width != width_ || a.height != height_) {
        Release();
        shm_ = XShmCreateImage(display_, a.visual, static_cast<unsigned>(a.depth), ZPixmap, nullptr,
                               &segment_, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height));
        if (shm_) {
          segment_.shmid =
              shmget(IPC_PRIVATE, static_cast<size_t>(shm_->bytes_per_line) * shm_->height, IPC_CREAT | 0600);
          segment_.shmaddr = shm_->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
          segment_.readOnly = False;
          XShmAttach(display_, &segment_);
          XSync(display_, False);
          shmctl(segment_.shmid, IPC_RMID, nullptr);  // gone once both sides detach
          width_ = a.width;
          height_ = a.height;
        }
      }
      if (shm_ && XShmGetImage(display_, window_, shm_, 0, 0, AllPlanes)) return shm_;
    }
    Release();
    return XGetImage(display_, window_, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                     AllPlanes, ZPixmap);
  }

  void Release() {
    if (!shm_) return;
    XShmDetach(display_, &segment_);
    XDestroyImage(shm_);
    shmdt(segment_.shmaddr);
    shm_ = nullptr;
  }

  Display* display_;
  Window window_;
  XImage* shm_ = nullptr;
  XShmSegmentInfo segment_{};
  int width_ = 0, height_ = 0;
};

// Ignores the errors of reading a window that is being destroyed or resized meanwhile.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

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
  XSetErrorHandler(IgnoreErrors);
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

  auto fail = [&](const char* why) {
    std::fprintf(stderr, "window_probe: %s %s\n", argv[i], why);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return 1;
  };

  double mapMs = -1, paintMs = -1;
  Window window = 0;
  const int fd = ConnectionNumber(display);
  while (mapMs < 0) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && event.xmap.event == root && !event.xmap.override_redirect) {
        mapMs = MsSince(start);
        window = event.xmap.window;
        break;
      }
    }
    if (mapMs >= 0) break;
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      std::fprintf(stderr, "window_probe: %s ended before it mapped a window\n", argv[i]);
      return 1;
    }
    if (MsSince(start) > timeout * 1000) return fail("mapped no window in time");
    fd_set in;
    FD_ZERO(&in);
    FD_SET(fd, &in);
    timeval wait{0, 500};
    select(fd + 1, &in, nullptr, nullptr, &wait);
  }

  {
    WindowPixels pixels(display, window);
    while (!pixels.Drawn()) {
      if (waitpid(pid, nullptr, WNOHANG) == pid) {
        std::fprintf(stderr, "window_probe: %s ended before it drew a picture\n", argv[i]);
        return 1;
      }
      if (MsSince(start) > timeout * 1000) return fail("drew no picture in time");
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    paintMs = MsSince(start);
  }

  std::this_thread::sleep_for(std::chrono::duration<double>(settle));
  kill(pid, SIGTERM);
  rusage usage{};
  int status = 0;
  for (int tries = 0; tries < 200; ++tries) {
    if (wait4(pid, &status, WNOHANG, &usage) == pid) break;
    if (tries == 199) {
      kill(pid, SIGKILL);
      wait4(pid, &status, 0, &usage);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  XCloseDisplay(display);
  std::printf("map_ms=%.1f paint_ms=%.1f peak_kib=%ld\n", mapMs, paintMs, usage.ru_maxrss);
  return 0;
}
