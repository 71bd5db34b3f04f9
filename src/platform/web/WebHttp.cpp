/*
 * Sends web requests through the browser's fetch and turns the page's answers into finished
 * operations. Send checks a request, files it under a fresh id and hands it to the page; the
 * answer returns through solweb_http_done to Finish on the current client. A picture makes a
 * second trip under the same id, to be decoded by the browser. Results and refusals alike wait in
 * one list until Poll completes them.
 */
#include "platform/web/WebHttp.h"

#include <algorithm>
#include <cctype>

#include "platform/Platform.h"
#include "platform/web/WebBindings.h"

namespace engine::web {
namespace {

// The page's callback is a plain C function that carries no client, so it finds the one
// constructed last here.
WebHttpClient* g_current = nullptr;

// The cast to unsigned char matters: tolower is undefined for negative values, which bytes above
// 127 can be where char is signed.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Header values travel to the page as "name\nvalue\n" pairs; a line break inside one would
// split it, and no server reads such a header anyway.
bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

// Letter case does not matter, as the name is lowered first: "Cookie" matches the table and
// "Sec-Fetch-Mode" the "sec-" prefix. Other names must match an entry whole.
bool IsForbiddenRequestHeader(std::string_view name) {
  static const char* const kForbidden[] = {"accept-charset",
                                           "accept-encoding",
                                           "access-control-request-headers",
                                           "access-control-request-method",
                                           "connection",
                                           "content-length",
                                           "cookie",
                                           "cookie2",
                                           "date",
                                           "dnt",
                                           "expect",
                                           "host",
                                           "keep-alive",
                                           "origin",
                                           "referer",
                                           "set-cookie",
                                           "te",
                                           "trailer",
                                           "transfer-encoding",
                                           "upgrade",
                                           "user-agent",
                                           "via"};
  const std::string lower = Lower(name);
  if (lower.starts_with("proxy-") || lower.starts_with("sec-")) return true;
  return std::any_of(std::begin(kForbidden), std::end(kForbidden), [&](const char* f) { return lower == f; });
}

// Gives the first such name as the request spells it, for use in the error message.
std::optional<std::string> ForbiddenHeaderOf(const WebRequest& request) {
  for (const auto& [name, value] : request.headers)
    if (IsForbiddenRequestHeader(name)) return name;
  return std::nullopt;
}

WebHttpClient* WebHttpClient::Current() { return g_current; }

WebHttpClient::WebHttpClient(HttpSettings settings) : settings_(settings) { g_current = this; }

WebHttpClient::~WebHttpClient() {
  // Once the pointer below is cleared, a late answer finds no client and is dropped.
  for (const auto& [id, operation] : inFlight_) solweb_http_abort(id);
  if (g_current == this) g_current = nullptr;
}

std::shared_ptr<WebRequestOperation> WebHttpClient::Send(std::shared_ptr<WebRequest> request) {
  auto operation = std::make_shared<WebRequestOperation>(request);
  // Refusals happen before an id is taken, so a refused request never enters the in-flight map.
  // The caller still gets an operation, already marked with its error.
  auto fail = [&](std::string why) {
    request->isNetworkError = true;
    request->error = std::move(why);
    finished_.push_back(operation);  // answered in the next Poll, never inside Send
    return operation;
  };
  if (!IsWebUrl(request->url)) return fail("Not sent: '" + request->url + "' is not an http or https URL");
  if (auto header = ForbiddenHeaderOf(*request))
    return fail("Not sent: the browser does not let a page set the '" + *header +
                "' header, and the server needs it to read the request");
  std::string headers;
  for (const auto& [name, value] : request->headers) {
    if (name.empty() || HasLineBreak(name) || HasLineBreak(value))
      return fail("Not sent: the header '" + name + "' is malformed");
    // An empty value is allowed and keeps its line: "X-A" with no value becomes "X-A\n\n", so the
    // pairs stay in step.
    headers += name + "\n" + value + "\n";
  }
  const int id = nextId_++;
  // Filed before the page is called, so that an answer can find its operation however early it
  // comes.
  inFlight_.emplace(id, operation);
  solweb_http_send(id, request->url.c_str(), headers.c_str(), settings_.timeoutMs,
                   static_cast<int>(settings_.maxBytes));
  return operation;
}

// Runs once for most requests and twice for a picture: first with the file's bytes, then with its
// pixels and their size. An id that is not in flight is ignored, so a repeated answer does
// nothing.
void WebHttpClient::Finish(int id, int status, bool networkError, std::string body, int width, int height) {
  auto it = inFlight_.find(id);
  if (it == inFlight_.end()) return;
  WebRequest& r = it->second->request();
  // erase returns 1 when this id was waiting for its pixels, and forgets it in the same step.
  if (decoding_.erase(id)) {
    // The browser's decoding of a picture whose header passed.
    const std::size_t pixels =
        static_cast<std::size_t>(std::max(0, width)) * static_cast<std::size_t>(std::max(0, height));
    // Four bytes are due for each pixel: 64 x 32 needs 8192. A picture the browser could not
    // decode comes back without pixels and ends here too.
    if (width <= 0 || height <= 0 || body.size() != pixels * 4) {
      r.isNetworkError = true;
      r.error = "The picture at " + r.url + " could not be decoded";
    } else if (pixels > settings_.maxImagePixels) {
      // The header was held to this limit before decoding; here the size the browser reported is
      // held to it.
      r.isNetworkError = true;
      r.error = "The picture is larger than the limit of " + std::to_string(settings_.maxImagePixels) +
                " pixels: " + std::to_string(width) + " x " + std::to_string(height) + " (GET " + r.url + ")";
    } else {
      auto texture = std::make_shared<Texture>();
      texture->width = width;
      texture->height = height;
      texture->rgba.assign(body.begin(), body.end());
      r.texture = std::move(texture);
    }
  } else {
    // Set by the first answer only, so a picture keeps the status of its download.
    r.responseCode = status;
    if (networkError || status == 0) {
      r.isNetworkError = true;
      // On a network error the body, if there is one, is the page's message rather than content.
      r.error = body.empty() ? "No answer from " + r.url : std::move(body);
    } else if (status >= 400) {
      r.isHttpError = true;
      r.error = "HTTP " + std::to_string(status) + " from " + r.url;
      // The server's error page is kept for the caller to read.
      r.text = std::move(body);
    } else if (r.kind == WebRequest::Kind::Texture) {
      // Only a picture whose header passed reaches the browser's decoder.
      std::string why;
      if (const auto header = ReadPictureHeader(body, settings_.maxImagePixels, true, why)) {
        // Marked before the call, so the next answer under this id is read as pixels and not as
        // another file.
        decoding_.insert(id);
        solweb_http_decode(id, reinterpret_cast<const unsigned char*>(body.data()),
                           static_cast<int>(body.size()), MediaTypeOf(header->format));
        return;  // in flight until the page has decoded it
      }
      r.isNetworkError = true;  // no usable answer
      r.error = why + " (GET " + r.url + ")";
    } else {
      r.text = std::move(body);
    }
  }
  finished_.push_back(std::move(it->second));
  inFlight_.erase(it);
  if (wake_) wake_();
}

void WebHttpClient::Poll() {
  // The list is taken out first, so an operation added during a completion, such as a refused
  // Send, waits for the next Poll and does not disturb this loop.
  auto done = std::move(finished_);
  finished_.clear();
  for (auto& operation : done) operation->Complete();
}

}  // namespace engine::web

extern "C" EMSCRIPTEN_KEEPALIVE void solweb_http_done(int id, int status, int networkError, const char* data,
                                                      int length, int width, int height) {
  auto* client = engine::web::WebHttpClient::Current();
  if (!client) return;
  // The body is copied by length, so zero bytes inside it survive; a null pointer gives an empty
  // body.
  client->Finish(id, status, networkError != 0, std::string(data ? data : "", data ? length : 0), width,
                 height);
}
