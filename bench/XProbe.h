#pragma once
// What the window benchmarks share: a program started on the X display with its first
// top-level window found as it maps, and a window's pixels read back (through shared memory
// when the server offers it). Use a private display with no other clients mapping windows
// and no window manager reparenting them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/select.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace xprobe {

using Clock = std::chrono::steady_clock;

inline double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Ignores the errors of reading a window that is being destroyed or resized meanwhile.
inline int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// Reads a rectangle of a window's pixels, through shared memory when the server has it.
class WindowPixels {
 public:
  WindowPixels(Display* display, Window window) : display_(display), window_(window) {}
  ~WindowPixels() {
    Release();
    if (plain_) XDestroyImage(plain_);
  }
  WindowPixels(const WindowPixels&) = delete;
  WindowPixels& operator=(const WindowPixels&) = delete;

  // The pixels of `w` × `h` at (x, y) of the window; null while they cannot be read. The
  // image stays valid until the next call.
  XImage* Grab(int x, int y, int w, int h) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display_, window_, &a) || a.map_state != IsViewable) return nullptr;
    if (XShmQueryExtension(display_)) {
      if (!shm_ || w != width_ || h != height_) {
        Release();
        shm_ = XShmCreateImage(display_, a.visual, static_cast<unsigned>(a.depth), ZPixmap, nullptr,
                               &segment_, static_cast<unsigned>(w), static_cast<unsigned>(h));
        if (shm_) {
          segment_.shmid =
              shmget(IPC_PRIVATE, static_cast<size_t>(shm_->bytes_per_line) * shm_->height, IPC_CREAT | 0600);
          segment_.shmaddr = shm_->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
          segment_.readOnly = False;
          XShmAttach(display_, &segment_);
          XSync(display_, False);
          shmctl(segment_.shmid, IPC_RMID, nullptr);  // gone once both sides detach
          width_ = w;
          height_ = h;
        }
      }
      if (shm_ && XShmGetImage(display_, window_, shm_, x, y, AllPlanes)) return shm_;
    }
    Release();
    if (plain_) XDestroyImage(plain_);
    plain_ = XGetImage(display_, window_, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes,
                       ZPixmap);
    return plain_;
  }

 private:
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
  XImage* plain_ = nullptr;
  XShmSegmentInfo segment_{};
  int width_ = 0, height_ = 0;
};

// A program started with its first top-level window found as it maps.
struct Launched {
  pid_t pid = 0;
  Window window = 0;
  double mapMs = -1;  // from just before the fork
  Clock::time_point start;
};

// Forks and execs `argv`, then waits for its window's MapNotify on the root window; false
// (and a message) when the program ends first or maps nothing within `timeoutS`.
inline bool Launch(Display* display, char** argv, double timeoutS, Launched& out) {
  XSetErrorHandler(IgnoreErrors);
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, True);
  out.start = Clock::now();
  out.pid = fork();
  if (out.pid < 0) {
    std::perror("fork");
    return false;
  }
  if (out.pid == 0) {
    close(ConnectionNumber(display));
    execvp(argv[0], argv);
    std::perror("exec");
    _exit(127);
  }
  const int fd = ConnectionNumber(display);
  while (true) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && event.xmap.event == root && !event.xmap.override_redirect) {
        out.mapMs = MsSince(out.start);
        out.window = event.xmap.window;
        return true;
      }
    }
    if (waitpid(out.pid, nullptr, WNOHANG) == out.pid) {
      std::fprintf(stderr, "%s ended before it mapped a window\n", argv[0]);
      return false;
    }
    if (MsSince(out.start) > timeoutS * 1000) {
      std::fprintf(stderr, "%s mapped no window in time\n", argv[0]);
      kill(out.pid, SIGKILL);
      waitpid(out.pid, nullptr, 0);
      return false;
    }
    fd_set in;
    FD_ZERO(&in);
    FD_SET(fd, &in);
    timeval wait{0, 500};
    select(fd + 1, &in, nullptr, nullptr, &wait);
  }
}

}  // namespace xprobe
