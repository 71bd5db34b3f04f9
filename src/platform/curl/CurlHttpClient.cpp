#include "platform/curl/CurlHttpClient.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "platform/PictureHeader.h"
#include "platform/Platform.h"
#include "platform/SafeText.h"
#include "platform/curl/CurlTransfers.h"
#include "platform/curl/FetchHelper.h"
#include "platform/desktop/PngCodec.h"
#include "platform/desktop/SdlImage.h"

namespace engine {
namespace {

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

// Whether a WebP would be decoded: asked of SDL2_image (which opens it) only when the
// bytes are one, so that PNGs, JPEGs and GIFs are checked without it.
bool ShowsWebp(std::string_view bytes) {
  return FormatOf(bytes) != PictureFormat::WebP || desktop::SdlImageHasWebp();
}

// A PNG through libpng, which the game has loaded for its art anyway; the header has been
// checked, and libpng's own reading of it is held to the same limit.
std::shared_ptr<Texture> DecodePng(const std::string& bytes, std::size_t maxPixels, std::string& error) {
  desktop::PngReader reader(bytes);
  if (!reader.Begin(desktop::PngReader::Order::Rgba)) {
    error = "The PNG picture is damaged: " + reader.error();
    return nullptr;
  }
  const std::size_t pixels =
      static_cast<std::size_t>(reader.width()) * static_cast<std::size_t>(reader.height());
  if (pixels > maxPixels) {
    error = "The picture is larger than the limit of " + std::to_string(maxPixels) + " pixels";
    return nullptr;
  }
  auto texture = std::make_shared<Texture>();
  texture->width = reader.width();
  texture->height = reader.height();
  texture->rgba.resize(pixels * 4);
  if (!reader.ReadImage(texture->rgba.data())) {
    error = "The PNG picture is damaged: " + reader.error();
    return nullptr;
  }
  return texture;
}

}  // namespace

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

  // `done` runs on the decoder's thread after each picture.
  Decoder(std::size_t maxPixels, std::function<void()> done)
      : maxPixels_(maxPixels), done_(std::move(done)), thread_([this] { Run(); }) {}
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
    decoded_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return !outcomes_.empty(); });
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
      decoded_.notify_all();
      done_();
    }
  }

  const std::size_t maxPixels_;
  const std::function<void()> done_;
  std::mutex mutex_;
  std::condition_variable wake_, decoded_;
  std::deque<Job> jobs_;
  std::vector<Outcome> outcomes_;
  bool stop_ = false;
  std::thread thread_;  // last: it starts once everything it uses is made
};

CurlHttpClient::CurlHttpClient(CurlSettings settings) : settings_(std::move(settings)) {}

CurlHttpClient::~CurlHttpClient() {
  // Operations still in flight are dropped without completing: nothing may resume a flow
  // while the game is being torn down.
  decoder_.reset();
  decoding_.clear();
  started_.clear();
  transfers_.reset();
}

Transfers& CurlHttpClient::transfers() {
  if (transfers_) return *transfers_;
  if (settings_.inHelper) {
    const std::string path = settings_.helperPath.empty() ? FetchHelper::Installed() : settings_.helperPath;
    if (!path.empty() && access(path.c_str(), X_OK) == 0) {
      auto helper = std::make_unique<FetchHelper>(path, settings_.helperIdleEnd);
      helper_ = helper.get();
      transfers_ = std::move(helper);
      return *transfers_;
    }
    const std::string why = path.empty() ? "cannot find the game's own folder" : std::strerror(errno);
    if (Application::HasCurrent())
      Application::Current().Log("HTTP runs in the game's process: no fetch helper at '" + path + "' (" +
                                 why + ")");
  }
  transfers_ = std::make_unique<CurlTransfers>();
  return *transfers_;
}

int CurlHttpClient::helperProcess() const { return helper_ ? helper_->process() : 0; }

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
  const WebRequest& r = operation->request();
  TransferRequest request;
  request.id = nextTransfer_++;
  request.url = r.url;
  request.headers = r.headers;
  request.limits = settings_;
  started_.emplace(request.id, operation);
  transfers().Start(std::move(request));
  WatchAnswers();
}

bool CurlHttpClient::NeedsFrames() const {
  if (!watch_.hasWake()) return Busy();
  // Only what is in already, and transfers that nothing hears, need frames.
  return !failed_.empty() || !heldQueue_.empty() || (!started_.empty() && (!helper_ || helper_->Ready())) ||
         (!decoding_.empty() && decoder_->Ready());
}

void CurlHttpClient::SetWake(std::function<void()> wake) {
  watch_.SetWake(std::move(wake));
  WatchAnswers();
}

void CurlHttpClient::WatchAnswers() {
  if (!watch_.hasWake()) return;
  if (helper_ && !started_.empty()) watch_.Watch(helper_->answers(), helper_->deadline());
  else watch_.Watch(-1, {});
}

void CurlHttpClient::Poll() {
  std::vector<std::shared_ptr<WebRequestOperation>> done = std::move(failed_);
  failed_.clear();
  if (!started_.empty()) {
    for (TransferOutcome& outcome : transfers().Take()) {
      auto it = started_.find(outcome.id);
      if (it == started_.end()) continue;
      std::shared_ptr<WebRequestOperation> operation = std::move(it->second);
      started_.erase(it);
      if (Finish(operation, outcome)) done.push_back(std::move(operation));
    }
  } else if (helper_) {
    helper_->EndIfIdle();  // between the bursts of house ads the helper's memory is given back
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
  WatchAnswers();
  // Outcomes first, handlers after: a handler may send the next request.
  for (auto& operation : done) operation->Complete();
}

bool CurlHttpClient::Finish(const std::shared_ptr<WebRequestOperation>& operation, TransferOutcome& outcome) {
  WebRequest& r = operation->request();
  r.responseCode = outcome.status;
  if (outcome.failed) {
    r.isNetworkError = true;
    r.error = Describe(outcome.error, r.url);
    return true;
  }
  if (outcome.status >= 400) {
    r.isHttpError = true;
    r.error = Describe(
        outcome.statusLine.empty() ? "HTTP error " + std::to_string(outcome.status) : outcome.statusLine,
        r.url);
    r.text = std::move(outcome.body);
    return true;
  }
  if (r.kind == WebRequest::Kind::Texture) {
    // The header is read here, so a refused picture is never handed to a decoder.
    std::string why;
    if (!ReadPictureHeader(outcome.body, settings_.maxImagePixels, ShowsWebp(outcome.body), why)) {
      r.isNetworkError = true;  // no usable answer
      r.error = Describe(why, r.url);
      return true;
    }
    if (!decoder_) decoder_ = std::make_unique<Decoder>(settings_.maxImagePixels, [this] { watch_.Ring(); });
    const std::uint64_t number = nextPicture_++;
    decoding_.emplace(number, operation);
    decoder_->Add(number, std::move(outcome.body));
    return false;
  }
  r.text = std::move(outcome.body);
  return true;
}

void CurlHttpClient::Wait(int milliseconds) {
  if (!failed_.empty()) return;  // a result is ready for the next poll
  const bool decoding = !decoding_.empty();
  if (decoding && decoder_->Ready()) return;
  if (started_.empty()) {
    if (decoding) decoder_->Wait(milliseconds);
    return;
  }
  // The transfers' wait does not hear the decoder: look in on it every few milliseconds.
  transfers().Wait(decoding ? std::min(milliseconds, 2) : milliseconds);
}

std::shared_ptr<Texture> DecodePicture(const std::string& bytes, std::size_t maxPixels, std::string& error) {
  const std::optional<PictureHeader> header = ReadPictureHeader(bytes, maxPixels, ShowsWebp(bytes), error);
  if (!header) return nullptr;
  if (header->format == PictureFormat::Png) return DecodePng(bytes, maxPixels, error);
  // The other formats through SDL2_image, opened with the first of them.
  SDL_Surface* loaded = desktop::LoadPicture(bytes, header->format, error);
  if (!loaded) return nullptr;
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
