/*
 * Serves ads over HTTP from one folder: a request for the list path reads the list file afresh,
 * fills in the server's address and returns the text, while the mounted folder answers for the
 * pictures. Start registers the handler, binds the port, then hands the accept loop to a thread,
 * and Stop ends that loop and joins the thread. The observer is shared between the caller and the
 * request handler, so a mutex guards it.
 */
#include "HouseAdServer.h"

#include <httplib.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>

struct HouseAdServer::Impl {
  httplib::Server server;
  std::thread thread;
  std::mutex mutex;
  // Runs with the mutex held, so an observer must not call SetListObserver itself: the mutex is
  // not recursive.
  ListObserver observer;
};

HouseAdServer::HouseAdServer(Options options)
    : impl_(std::make_unique<Impl>()), options_(std::move(options)) {}

HouseAdServer::~HouseAdServer() { Stop(); }

std::string HouseAdServer::base() const { return "http://" + options_.host + ":" + std::to_string(port_); }

void HouseAdServer::SetListObserver(ListObserver observer) {
  std::lock_guard lock(impl_->mutex);
  impl_->observer = std::move(observer);
}

bool HouseAdServer::Start(std::string& error) {
  auto& server = impl_->server;
  server.Get("/sp/ad_system/link.php", [this](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard lock(impl_->mutex);
      if (impl_->observer)
        impl_->observer(req.get_header_value("referer"), req.get_header_value("user-agent"));
    }
    std::ifstream in(options_.root + "/" + options_.listFile, std::ios::binary);
    if (!in) {
      res.status = 404;
      res.set_content("no list file\n", "text/plain");
      return;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string list = text.str();
    // The address the game used, so the pictures are reached the same way.
    const std::string host = req.get_header_value("Host");
    // A request without a Host header falls back to the bound host and port.
    const std::string base = host.empty() ? this->base() : "http://" + host;
    // Each search resumes after the inserted address, not at its start, so an address that itself
    // held "{base}" could not loop forever. The 6 is the length of "{base}".
    for (std::size_t at = list.find("{base}"); at != std::string::npos;
         at = list.find("{base}", at + base.size()))
      list.replace(at, 6, base);
    res.set_content(list, "text/plain; charset=utf-8");
  });
  if (!server.set_mount_point("/", options_.root)) {
    error = "cannot serve the folder '" + options_.root + "'";
    return false;
  }
  if (options_.port == 0) {
    port_ = server.bind_to_any_port(options_.host);
  } else {
    port_ = server.bind_to_port(options_.host, options_.port) ? options_.port : -1;
  }
  // Both ways of binding report failure as -1; port_ then goes back to 0, its value before Start.
  if (port_ <= 0) {
    error = "cannot listen on " + options_.host + ":" + std::to_string(options_.port);
    port_ = 0;
    return false;
  }
  impl_->thread = std::thread([&server] { server.listen_after_bind(); });
  // Until it listens, `stop` would not reach it.
  for (int i = 0; i < 5000 && !server.is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

void HouseAdServer::Stop() {
  // True before a successful Start and after an earlier Stop, so the destructor can follow an
  // explicit Stop.
  if (!impl_->thread.joinable()) return;
  impl_->server.stop();
  impl_->thread.join();
}
