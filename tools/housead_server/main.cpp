// housead_server: serves a folder of house ads for local play.
//   housead_server [--root DIR] [--host 127.0.0.1] [--port 8765] [--list link.txt]
// The game asks http://HOST:PORT/sp/ad_system/link.php (see --house-ads).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "HouseAdServer.h"
#include "platform/SafeText.h"

namespace {
// The handler only sets this flag, since little else is allowed inside a signal handler; main
// polls it every 100 ms and does the real shutdown.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

// A null reason means help was asked for: the text goes to stdout and the exit code is 0. With a
// reason, both go to stderr and the code is 2.
int Usage(const char* why) {
  if (why) std::fprintf(stderr, "housead_server: %s\n", why);
  std::fprintf(why ? stderr : stdout,
               "usage: housead_server [--root DIR] [--host HOST] [--port PORT] [--list FILE]\n"
               "  --root DIR   the folder with the list file and its pictures (default: the sample)\n"
               "  --host HOST  the address to listen on (default 127.0.0.1)\n"
               "  --port PORT  the port (default 8765; 0 for any free one)\n"
               "  --list FILE  the list file inside the folder (default link.txt)\n");
  return why ? 2 : 0;
}
}  // namespace

int main(int argc, char** argv) {
  HouseAdServer::Options options;
  options.root = HOUSEAD_SAMPLE_DIR;
  options.port = 8765;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Moves i onto the value it returns, so the loop's own ++i then lands on the next option: with
    // "--port 9000" at 1 and 2, parsing goes on at 3.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    // Tested before a value is fetched, because help is the one option that takes none.
    if (arg == "--help" || arg == "-h") return Usage(nullptr);
    const char* v = value();
    if (!v) return Usage(("missing value after " + arg).c_str());
    if (arg == "--root") options.root = v;
    else if (arg == "--host") options.host = v;
    else if (arg == "--list") options.listFile = v;
    else if (arg == "--port") {
      char* end = nullptr;
      const long port = std::strtol(v, &end, 10);
      // A character left at end rejects input such as "80x"; a number too big for long is clamped
      // by strtol and so fails the range test.
      if (!end || *end || port < 0 || port > 65535) return Usage("the port must be a number from 0 to 65535");
      options.port = static_cast<int>(port);
    } else {
      return Usage(("unknown option " + arg).c_str());
    }
  }
  HouseAdServer server(options);
  // Set before Start so that the first request is reported too. It is called while a request is
  // handled, not on the main thread.
  server.SetListObserver([](const std::string& referer, const std::string& agent) {
    // What a client sends may be any bytes: shown escaped, never acted on by the terminal.
    std::printf("list request: referer '%s', user-agent '%s'\n", engine::SafeText(referer).c_str(),
                engine::SafeText(agent).c_str());
    std::fflush(stdout);
  });
  std::string error;
  if (!server.Start(error)) {
    std::fprintf(stderr, "housead_server: %s\n", error.c_str());
    return 1;
  }
  // Printed after Start because base() needs the bound port: with "--port 0" this line is where
  // the user learns which one was picked.
  std::printf("serving %s at %s/sp/ad_system/link.php\n", options.root.c_str(), server.base().c_str());
  std::fflush(stdout);
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  server.Stop();
  return 0;
}
