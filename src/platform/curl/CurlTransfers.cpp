/*
 * Runs HTTP GETs on one libcurl multi handle, without blocking. `Start` builds a `Transfer`, which
 * owns the strings and buffers libcurl points into, and adds its easy handle to the multi handle.
 * `Take` moves the running transfers on a step; libcurl calls `OnBody` and `OnHeader` from inside
 * it, and `Transfer::Finish` turns a completed one into an outcome. A request that cannot start
 * becomes a failed outcome that the next `Take` hands out, so callers meet both kinds in one
 * place.
 */
#include "platform/curl/CurlTransfers.h"

#include <curl/curl.h>
#include <poll.h>

#include <cctype>
#include <string>
#include <string_view>
#include <utility>

#include "platform/SharedLibrary.h"

namespace engine {
namespace {

// libcurl is opened with the first transfer instead of being linked: whoever runs without
// asking for anything never loads it and the two dozen libraries it brings along.
struct CurlApi {
  std::string error;  // why libcurl cannot be used; empty when it can
  CURLcode (*global_init)(long) = nullptr;
  CURLM* (*multi_init)() = nullptr;
  CURLMcode (*multi_cleanup)(CURLM*) = nullptr;
  CURLMcode (*multi_add_handle)(CURLM*, CURL*) = nullptr;
  CURLMcode (*multi_remove_handle)(CURLM*, CURL*) = nullptr;
  CURLMcode (*multi_perform)(CURLM*, int*) = nullptr;
  CURLMsg* (*multi_info_read)(CURLM*, int*) = nullptr;
  CURLMcode (*multi_poll)(CURLM*, curl_waitfd[], unsigned, int, int*) = nullptr;
  CURL* (*easy_init)() = nullptr;
  void (*easy_cleanup)(CURL*) = nullptr;
  // Variadic, so the compiler converts nothing: an argument must already have the type its option
  // expects, hence `1L` and the cast to `curl_off_t` in `Start`.
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
  const char* (*easy_strerror)(CURLcode) = nullptr;
  curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
  void (*slist_free_all)(curl_slist*) = nullptr;
};

// Fills the table or sets `error`. Check `error` before calling through a pointer, since a failed
// load can leave them null.
CurlApi LoadCurl() {
  CurlApi api;
  // Debian's GnuTLS build first: it leaves OpenSSL's libssl out, 0.8 MB less to load.
  const SharedLibrary library{"libcurl-gnutls.so.4", "libcurl.so.4", "libcurl.so"};
  if (!library.loaded()) {
    api.error = "HTTP is not available: cannot load libcurl (" + library.error() + ")";
    return api;
  }
  bool complete = true;
  auto bind = [&](auto& function, const char* symbol) {
    // `Bind` stands left of `&&` so that it still runs for the symbols after a missing one.
    complete = library.Bind(function, symbol) && complete;
  };
  bind(api.global_init, "curl_global_init");
  bind(api.multi_init, "curl_multi_init");
  bind(api.multi_cleanup, "curl_multi_cleanup");
  bind(api.multi_add_handle, "curl_multi_add_handle");
  bind(api.multi_remove_handle, "curl_multi_remove_handle");
  bind(api.multi_perform, "curl_multi_perform");
  bind(api.multi_info_read, "curl_multi_info_read");
  bind(api.multi_poll, "curl_multi_poll");
  bind(api.easy_init, "curl_easy_init");
  bind(api.easy_cleanup, "curl_easy_cleanup");
  bind(api.easy_setopt, "curl_easy_setopt");
  bind(api.easy_getinfo, "curl_easy_getinfo");
  bind(api.easy_strerror, "curl_easy_strerror");
  bind(api.slist_append, "curl_slist_append");
  bind(api.slist_free_all, "curl_slist_free_all");
  if (!complete) {
    api.error = "HTTP is not available: the libcurl found lacks functions this game needs";
    return api;
  }
  // Has to come before the other libcurl calls, and once; the static in `Curl` sees to both.
  api.global_init(CURL_GLOBAL_DEFAULT);
  return api;  // the library stays loaded for the rest of the run
}

// Loaded once, on the first call; transfers run on one thread only.
const CurlApi& Curl() {
  // A failed load is kept too: it is not tried again, and later requests are refused with the same
  // text.
  static const CurlApi api = LoadCurl();
  return api;
}

std::string TrimLine(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

// `prefix` must be in lower case, as only `s` is lowered. The cast matters because `tolower` is
// undefined for negative chars.
bool StartsWithNoCase(const std::string& s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// The scheme of an absolute URL, in lower case; empty for a relative one (which stays on
// the scheme it came from).
std::string SchemeOf(const std::string& url) {
  std::string scheme;
  for (char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (c == ':') return scheme.empty() || scheme.size() > 32 ? std::string() : scheme;
    const bool letter = std::isalpha(u) != 0;
    if (!letter && (scheme.empty() || !(std::isdigit(u) || c == '+' || c == '-' || c == '.'))) return {};
    scheme += static_cast<char>(std::tolower(u));
  }
  return {};
}

}  // namespace

// One GET in flight. libcurl holds raw pointers to this object and its members, so it must stay at
// one address while its easy handle is in use; the map therefore owns it through a `unique_ptr`.
struct CurlTransfers::Transfer {
  std::uint64_t id = 0;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string url;  // kept alive for libcurl
  std::string caFile;
  std::string body;
  std::string statusLine;
  std::string location;  // where the last response redirected to, if it did
  std::size_t maxBody = 0;
  bool tooLarge = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  // The easy handle goes first because it still refers to the header list. By then it must be out
  // of the multi handle.
  ~Transfer() {
    if (easy) Curl().easy_cleanup(easy);
    if (headers) Curl().slist_free_all(headers);
  }

  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    // With a limit of 100 and 90 bytes held, 10 more are accepted and 11 abort. This catches
    // answers that never declared their length.
    if (t->body.size() + n > t->maxBody) {
      t->tooLarge = true;
      return 0;  // aborts the transfer
    }
    t->body.append(data, n);
    return n;
  }

  // Called once per header line, for redirect responses as well. Returning anything but `n` would
  // abort the transfer.
  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    std::string line(data, n);
    if (line.starts_with("HTTP/")) {  // a new response: keep only the last one's
      t->statusLine = TrimLine(std::move(line));
      t->location.clear();
    } else if (StartsWithNoCase(line, "location:")) {
      std::string value = TrimLine(line.substr(9));
      value.erase(0, value.find_first_not_of(" \t"));
      t->location = std::move(value);
    }
    return n;
  }

  // Call once, after the transfer ended: it moves the texts out. An answer such as 404 is no
  // failure here, only a status; the body is handed on only when libcurl reports success.
  TransferOutcome Finish(CURLcode result) {
    TransferOutcome outcome;
    outcome.id = id;
    Curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &outcome.status);
    outcome.statusLine = std::move(statusLine);
    if (result == CURLE_OK) {
      outcome.body = std::move(body);
      return outcome;
    }
    outcome.failed = true;
    const std::string scheme = SchemeOf(location);
    // Size comes first: an abort by `OnBody` reaches us as a mere write error, whose text would
    // hide the reason. A refused redirect is recognised by the scheme of the last `Location`;
    // without one, libcurl's own text is used.
    if (tooLarge || result == CURLE_FILESIZE_EXCEEDED)
      outcome.error = "The response is larger than the limit of " + std::to_string(maxBody) + " bytes";
    else if (result == CURLE_UNSUPPORTED_PROTOCOL && !scheme.empty() && scheme != "http" && scheme != "https")
      outcome.error = "Redirect to a " + scheme + ": URL refused; only http and https redirects are followed";
    else outcome.error = errorBuffer[0] ? TrimLine(errorBuffer) : Curl().easy_strerror(result);
    return outcome;
  }
};

CurlTransfers::CurlTransfers() = default;

// The order is libcurl's: take the easy handles out, free them with their transfers, then clean up
// the multi handle. Transfers still running yield no outcome.
CurlTransfers::~CurlTransfers() {
  if (!multi_) return;
  for (auto& [easy, transfer] : running_) Curl().multi_remove_handle(static_cast<CURLM*>(multi_), easy);
  running_.clear();
  Curl().multi_cleanup(static_cast<CURLM*>(multi_));
}

void CurlTransfers::Start(TransferRequest request) {
  // Reads only `request.id`, which stays valid after the URL and certificate path are moved out
  // below.
  auto refuse = [&](std::string why) {
    TransferOutcome outcome;
    outcome.id = request.id;
    outcome.failed = true;
    outcome.error = std::move(why);
    failed_.push_back(std::move(outcome));
  };
  const CurlApi& curl = Curl();
  if (!curl.error.empty()) return refuse(curl.error);
  if (!multi_) multi_ = curl.multi_init();
  if (!multi_) return refuse("Cannot start a transfer");
  auto t = std::make_unique<Transfer>();
  t->id = request.id;
  t->url = std::move(request.url);
  t->caFile = std::move(request.limits.caFile);
  // The numbers in `limits` are still good, but its certificate path has been moved away; use
  // `t->caFile`.
  const TransferLimits& limits = request.limits;
  t->maxBody = limits.maxBodyBytes;
  t->easy = curl.easy_init();
  if (!t->easy) return refuse("Cannot start a transfer");
  for (const auto& [name, value] : request.headers) {
    // "name;" is how libcurl sends a header with an empty value.
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    // libcurl copies the line, so `line` may end with each round.
    t->headers = curl.slist_append(t->headers, line.c_str());
  }
  CURL* e = t->easy;
  curl.easy_setopt(e, CURLOPT_URL, t->url.c_str());
  curl.easy_setopt(e, CURLOPT_HTTPGET, 1L);
  curl.easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
  curl.easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl.easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl.easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl.easy_setopt(e, CURLOPT_MAXREDIRS, limits.maxRedirects);
  curl.easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  // 2 makes libcurl check that the certificate was issued for the host in the URL.
  curl.easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  // Without a path, libcurl's default certificates apply.
  if (!t->caFile.empty()) curl.easy_setopt(e, CURLOPT_CAINFO, t->caFile.c_str());
  curl.easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
  curl.easy_setopt(e, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
  // Refuses an answer whose declared length is too large before its body arrives; `OnBody` covers
  // the rest.
  curl.easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
  // Keeps libcurl from using signals for its timeouts, which would not suit a process with several
  // threads.
  curl.easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl.easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  curl.easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
  curl.easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl.easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
  curl.easy_setopt(e, CURLOPT_HEADERDATA, t.get());
  curl.easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
  if (curl.multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK)
    return refuse("Cannot start a transfer");
  // Keyed by the easy handle because that is what libcurl's completion messages carry. Moving the
  // pointer leaves the `Transfer` where it is, so the addresses given to libcurl hold.
  running_.emplace(e, std::move(t));
}

// Transfers advance only in here, so it must be called again and again while `Busy`.
std::vector<TransferOutcome> CurlTransfers::Take() {
  std::vector<TransferOutcome> done = std::exchange(failed_, {});
  if (running_.empty()) return done;
  const CurlApi& curl = Curl();
  auto* multi = static_cast<CURLM*>(multi_);
  int running = 0;
  curl.multi_perform(multi, &running);
  int left = 0;
  while (CURLMsg* msg = curl.multi_info_read(multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    auto it = running_.find(msg->easy_handle);
    if (it == running_.end()) continue;
    std::unique_ptr<Transfer> transfer = std::move(it->second);
    running_.erase(it);
    curl.multi_remove_handle(multi, transfer->easy);
    done.push_back(transfer->Finish(msg->data.result));
  }
  return done;
}

// The result speaks of `fd` alone: it is false when a transfer's socket or the timeout ended the
// wait.
bool CurlTransfers::Wait(int milliseconds, int fd) {
  if (!failed_.empty()) return false;  // an outcome is ready for the next `Take`
  if (running_.empty()) {
    if (fd < 0) return false;
    pollfd watched{fd, POLLIN, 0};
    // Any event counts, a hang-up too, so that the caller goes on to read and finds the end of the
    // input.
    return poll(&watched, 1, milliseconds) > 0 && watched.revents != 0;
  }
  curl_waitfd extra{};
  extra.fd = fd;
  extra.events = CURL_WAIT_POLLIN;
  Curl().multi_poll(static_cast<CURLM*>(multi_), fd < 0 ? nullptr : &extra, fd < 0 ? 0 : 1, milliseconds,
                    nullptr);
  return fd >= 0 && extra.revents != 0;
}

}  // namespace engine
