#pragma once
// Our house-ad server, small enough for local play and the tests: it answers the list
// request at "/sp/ad_system/link.php" with a list file of a folder and serves the rest of
// the folder (the pictures) as plain files. "{base}" in the list file becomes the server's
// own address, so a list can name its pictures wherever the server listens.
#include <functional>
#include <memory>
#include <string>

class HouseAdServer {
 public:
  struct Options {
    std::string root;                   // the folder served
    std::string listFile = "link.txt";  // inside the root
    std::string host = "127.0.0.1";
    int port = 0;  // 0: any free port
  };
  // Told about each list request: its "referer" and "user-agent" headers.
  using ListObserver = std::function<void(const std::string& referer, const std::string& userAgent)>;

  explicit HouseAdServer(Options options);
  ~HouseAdServer();
  HouseAdServer(const HouseAdServer&) = delete;
  HouseAdServer& operator=(const HouseAdServer&) = delete;

  // Binds and serves on a thread of its own; false with `error` when it cannot.
  bool Start(std::string& error);
  void Stop();
  int port() const { return port_; }
  std::string base() const;
  void SetListObserver(ListObserver observer);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Options options_;
  int port_ = 0;
};
