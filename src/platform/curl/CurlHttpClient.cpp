#include "platform/curl/CurlHttpClient.h"

#include <SDL2/SDL_image.h>
#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>

#include "platform/PictureHeader.h"
#include "platform/Platform.h"
#include "platform/SafeText.h"

namespace engine {
namespace {

// libcurl is opened with the first request instead of being linked: the game starts and
// shows its window without loading it and the two dozen libraries it brings along (a
// third of the libraries a start would load, and their relocations).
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
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
  const char* (*easy_strerror)(CURLcode) = nullptr;
  curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
  void (*slist_free_all)(curl_slist*) = nullptr;
};

CurlApi LoadCurl() {
  CurlApi api;
  void* library = nullptr;
  for (const char* name : {"libcurl.so.4", "libcurl-gnutls.so.4", "libcurl.so"})
    if ((library = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
  if (!library) {
    const char* why = dlerror();
    api.error = std::string("HTTP is not available: cannot load libcurl (") + (why ? why : "not found") + ")";
    return api;
  }
  bool complete = true;
  auto bind = [&](auto& function, const char* symbol) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, symbol));
    if (!function) complete = false;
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
  api.global_init(CURL_GLOBAL_DEFAULT);
  return api;  // the library stays loaded for the rest of the run
}

// Loaded once, on the first call; the game's HTTP runs on the main thread only.
const CurlApi& Curl() {
  static const CurlApi api = LoadCurl();
  return api;
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

std::string TrimLine(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

// An error names the request's URL. Both come from outside (the URL from a server's list,
// libcurl's text may quote the server), so the whole text is made safe to log and print.
std::string Describe(const std::string& what, const std::string& url) {
  return SafeText(what + " (GET " + url + ")");
}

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

// Whether SDL2_image can decode WebP here; asked once.
bool DecoderHasWebp() {
  static const bool has = (IMG_Init(IMG_INIT_WEBP) & IMG_INIT_WEBP) != 0;
  return has;
}

}  // namespace

struct CurlHttpClient::Transfer {
  std::shared_ptr<WebRequestOperation> operation;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string body;
  std::string statusLine;
  std::string location;  // where the last response redirected to, if it did
  std::size_t maxBody = 0;
  bool tooLarge = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    if (easy) Curl().easy_cleanup(easy);
    if (headers) Curl().slist_free_all(headers);
  }

  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (t->body.size() + n > t->maxBody) {
      t->tooLarge = true;
      return 0;  // aborts the transfer
    }
    t->body.append(data, n);
    return n;
  }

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
};

// Decodes pictures one after another on a thread of its own: the main thread hands it the
// downloaded bytes and picks up the outcomes in its next poll. Only bytes and pixels cross
// between the threads; the requests and their operations stay on the main thread.
class CurlHttpClient::Decoder {
 public:
  struct Outcome {
    std::uint64_t number;
    std::shared_ptr<Texture> texture;
    std::string error;
  };

  explicit Decoder(std::size_t maxPixels) : maxPixels_(maxPixels), thread_([this] { Run(); }) {}
  ~Decoder() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();  // a picture being decoded is finished first; the waiting ones are dropped
  }

  void Add(std::uint64_t number, std::string bytes) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back({number, std::move(bytes)});
    }
    wake_.notify_all();
  }

  std::vector<Outcome> Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(outcomes_, {});
  }

  // Until an outcome is ready or `milliseconds` pass.
  void Wait(int milliseconds) {
    std::unique_lock lock(mutex_);
    done_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return !outcomes_.empty(); });
  }

  bool Ready() {
    std::lock_guard lock(mutex_);
    return !outcomes_.empty();
  }

 private:
  struct Job {
    std::uint64_t number;
    std::string bytes;
  };

  void Run() {
    for (;;) {
      Job job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (stop_) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      Outcome outcome{job.number, nullptr, {}};
      outcome.texture = DecodePicture(job.bytes, maxPixels_, outcome.error);
      job.bytes = std::string();  // the download goes before the next one is decoded
      {
        std::lock_guard lock(mutex_);
        outcomes_.push_back(std::move(outcome));
      }
      done_.notify_all();
    }
  }

  const std::size_t maxPixels_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<Job> jobs_;
  std::vector<Outcome> outcomes_;
  bool stop_ = false;
  std::thread thread_;  // last: it starts once everything it uses is made
};

// libcurl and the transfer set are made with the first request (see CurlApi).
CurlHttpClient::CurlHttpClient(CurlSettings settings) : settings_(std::move(settings)) {}

CurlHttpClient::~CurlHttpClient() {
  // Operations still in flight are dropped without completing: nothing may resume a flow
  // while the game is being torn down.
  decoder_.reset();
  decoding_.clear();
  if (!multi_) return;
  for (auto& [easy, transfer] : transfers_) Curl().multi_remove_handle(static_cast<CURLM*>(multi_), easy);
  transfers_.clear();
  Curl().multi_cleanup(static_cast<CURLM*>(multi_));
}

std::shared_ptr<WebRequestOperation> CurlHttpClient::Send(std::shared_ptr<WebRequest> request) {
  auto operation = std::make_shared<WebRequestOperation>(request);
  WebRequest& r = *request;
  r.isNetworkError = r.isHttpError = false;
  r.responseCode = 0;
  r.error.clear();
  r.text.clear();
  r.texture.reset();

  auto refuse = [&](const std::string& why) {
    r.isNetworkError = true;
    r.error = Describe(why, r.url);
    failed_.push_back(operation);
    return operation;
  };
  if (!IsWebUrl(r.url)) return refuse("Only http and https URLs can be requested");
  for (const auto& [name, value] : r.headers)
    if (name.empty() || HasLineBreak(name) || HasLineBreak(value) || name.find(':') != std::string::npos)
      return refuse("Invalid request header '" + TrimLine(name) + "'");

  if (held_) {
    heldQueue_.push_back(operation);
    return operation;
  }
  Start(operation);
  return operation;
}

void CurlHttpClient::Hold() { held_ = true; }

void CurlHttpClient::Release() {
  if (!held_) return;
  held_ = false;
  for (auto& operation : std::exchange(heldQueue_, {})) Start(operation);
}

void CurlHttpClient::Start(const std::shared_ptr<WebRequestOperation>& operation) {
  WebRequest& r = operation->request();
  auto refuse = [&](const std::string& why) {
    r.isNetworkError = true;
    r.error = Describe(why, r.url);
    failed_.push_back(operation);
  };
  const CurlApi& curl = Curl();
  if (!curl.error.empty()) return refuse(curl.error);
  if (!multi_) multi_ = curl.multi_init();
  if (!multi_) return refuse("Cannot start a transfer");
  auto t = std::make_unique<Transfer>();
  t->operation = operation;
  t->maxBody = settings_.maxBodyBytes;
  t->easy = curl.easy_init();
  if (!t->easy) return refuse("Cannot start a transfer");
  for (const auto& [name, value] : r.headers) {
    // "name;" is how libcurl sends a header with an empty value.
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    t->headers = curl.slist_append(t->headers, line.c_str());
  }
  CURL* e = t->easy;
  curl.easy_setopt(e, CURLOPT_URL, r.url.c_str());
  curl.easy_setopt(e, CURLOPT_HTTPGET, 1L);
  curl.easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
  curl.easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl.easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl.easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl.easy_setopt(e, CURLOPT_MAXREDIRS, settings_.maxRedirects);
  curl.easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl.easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings_.caFile.empty()) curl.easy_setopt(e, CURLOPT_CAINFO, settings_.caFile.c_str());
  curl.easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, settings_.connectTimeoutMs);
  curl.easy_setopt(e, CURLOPT_TIMEOUT_MS, settings_.totalTimeoutMs);
  curl.easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings_.maxBodyBytes));
  curl.easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl.easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  curl.easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
  curl.easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl.easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
  curl.easy_setopt(e, CURLOPT_HEADERDATA, t.get());
  curl.easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
  curl.easy_setopt(e, CURLOPT_PRIVATE, t.get());
  if (curl.multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK)
    return refuse("Cannot start a transfer");
  transfers_.emplace(e, std::move(t));
}

void CurlHttpClient::Poll() {
  auto* multi = static_cast<CURLM*>(multi_);
  std::vector<std::shared_ptr<WebRequestOperation>> done = std::move(failed_);
  failed_.clear();
  if (!transfers_.empty()) {
    const CurlApi& curl = Curl();
    int running = 0;
    curl.multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl.multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      auto it = transfers_.find(msg->easy_handle);
      if (it == transfers_.end()) continue;
      std::unique_ptr<Transfer> transfer = std::move(it->second);
      transfers_.erase(it);
      curl.multi_remove_handle(multi, transfer->easy);
      if (Finish(*transfer, msg->data.result)) done.push_back(transfer->operation);
    }
  }
  if (decoder_ && !decoding_.empty()) {
    for (Decoder::Outcome& outcome : decoder_->Take()) {
      auto it = decoding_.find(outcome.number);
      if (it == decoding_.end()) continue;
      WebRequest& r = it->second->request();
      r.texture = std::move(outcome.texture);
      if (!r.texture) {
        r.isNetworkError = true;  // no usable answer
        r.error = Describe(outcome.error, r.url);
      }
      done.push_back(std::move(it->second));
      decoding_.erase(it);
    }
  }
  // Outcomes first, handlers after: a handler may send the next request.
  for (auto& operation : done) operation->Complete();
}

bool CurlHttpClient::Finish(Transfer& t, int code) {
  WebRequest& r = t.operation->request();
  long status = 0;
  Curl().easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  r.responseCode = status;
  const auto result = static_cast<CURLcode>(code);
  if (result != CURLE_OK) {
    r.isNetworkError = true;
    const std::string scheme = SchemeOf(t.location);
    if (t.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
      r.error = Describe(
          "The response is larger than the limit of " + std::to_string(settings_.maxBodyBytes) + " bytes",
          r.url);
    else if (result == CURLE_UNSUPPORTED_PROTOCOL && !scheme.empty() && scheme != "http" && scheme != "https")
      r.error = Describe(
          "Redirect to a " + scheme + ": URL refused; only http and https redirects are followed", r.url);
    else r.error = Describe(t.errorBuffer[0] ? TrimLine(t.errorBuffer) : Curl().easy_strerror(result), r.url);
    return true;
  }
  if (status >= 400) {
    r.isHttpError = true;
    r.error = Describe(t.statusLine.empty() ? "HTTP error " + std::to_string(status) : t.statusLine, r.url);
    r.text = std::move(t.body);
    return true;
  }
  if (r.kind == WebRequest::Kind::Texture) {
    // The header is read here, so a refused picture is never handed to a decoder.
    std::string why;
    if (!ReadPictureHeader(t.body, settings_.maxImagePixels, DecoderHasWebp(), why)) {
      r.isNetworkError = true;  // no usable answer
      r.error = Describe(why, r.url);
      return true;
    }
    if (!decoder_) decoder_ = std::make_unique<Decoder>(settings_.maxImagePixels);
    const std::uint64_t number = nextPicture_++;
    decoding_.emplace(number, t.operation);
    decoder_->Add(number, std::move(t.body));
    return false;
  }
  r.text = std::move(t.body);
  return true;
}

void CurlHttpClient::Wait(int milliseconds) {
  if (!failed_.empty()) return;  // a result is ready for the next poll
  const bool decoding = !decoding_.empty();
  if (decoding && decoder_->Ready()) return;
  if (transfers_.empty()) {
    if (decoding) decoder_->Wait(milliseconds);
    return;
  }
  // libcurl's poll does not hear the decoder: look in on it every few milliseconds.
  Curl().multi_poll(static_cast<CURLM*>(multi_), nullptr, 0,
                    decoding ? std::min(milliseconds, 2) : milliseconds, nullptr);
}

std::shared_ptr<Texture> DecodePicture(const std::string& bytes, std::size_t maxPixels, std::string& error) {
  const std::optional<PictureHeader> header = ReadPictureHeader(bytes, maxPixels, DecoderHasWebp(), error);
  if (!header) return nullptr;
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
    error = "The picture is too large";
    return nullptr;
  }
  // The decoder of the format the header names, never SDL2_image's guess among all it knows.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* loaded = nullptr;
  if (rw) {
    switch (header->format) {
      case PictureFormat::Png:
        loaded = IMG_LoadPNG_RW(rw);
        break;
      case PictureFormat::Jpeg:
        loaded = IMG_LoadJPG_RW(rw);
        break;
      case PictureFormat::Gif:
        loaded = IMG_LoadGIF_RW(rw);
        break;
      case PictureFormat::WebP:
        loaded = IMG_LoadWEBP_RW(rw);
        break;
    }
    SDL_RWclose(rw);
  }
  if (!loaded) {
    error = std::string("The picture cannot be decoded: ") + IMG_GetError();
    return nullptr;
  }
  if (static_cast<std::size_t>(loaded->w) * static_cast<std::size_t>(loaded->h) > maxPixels) {
    SDL_FreeSurface(loaded);
    error = "The picture is larger than the limit of " + std::to_string(maxPixels) + " pixels";
    return nullptr;
  }
  SDL_Surface* rgba = loaded;
  if (loaded->format->format != SDL_PIXELFORMAT_RGBA32) {
    rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
  }
  if (!rgba) {
    error = std::string("Cannot convert the picture: ") + SDL_GetError();
    return nullptr;
  }
  auto texture = std::make_shared<Texture>();
  texture->width = rgba->w;
  texture->height = rgba->h;
  const std::size_t row = static_cast<std::size_t>(rgba->w) * 4;
  texture->rgba.resize(row * static_cast<std::size_t>(rgba->h));
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(
        texture->rgba.data() + row * static_cast<std::size_t>(y),
        static_cast<const unsigned char*>(rgba->pixels) + static_cast<std::ptrdiff_t>(rgba->pitch) * y, row);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return texture;
}

}  // namespace engine
