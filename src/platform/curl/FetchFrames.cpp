/*
 * Turns transfer requests and outcomes into length-prefixed byte frames and back, and cuts a
 * stream of pipe bytes into such frames. Encoding appends fields to a Writer, whose Frame puts the
 * payload's length in front; on the way back FrameBuffer::Next strips that length and a decoder
 * pulls the fields out through a Reader. Fields carry no tags, so a decoder must read them in
 * exactly the order and width its encoder wrote them. A Reader remembers its first failure, which
 * lets the decoders read on and ask once, at the end, whether all went well.
 */
#include "platform/curl/FetchFrames.h"

#include <utility>

namespace engine {
namespace {

enum Kind : std::uint64_t { kRequest = 1, kOutcome = 2 };

class Writer {
 public:
  // Low byte first by shifting, so the bytes do not depend on the machine: 258 becomes 02 01 and
  // six zeros.
  Writer& Number(std::uint64_t n) {
    for (int i = 0; i < 8; ++i) payload_ += static_cast<char>((n >> (8 * i)) & 0xff);
    return *this;
  }
  Writer& Text(std::string_view s) {
    Length(s.size());
    payload_.append(s);
    return *this;
  }
  // The length in front counts the payload alone: a 10-byte payload makes a 14-byte frame.
  std::string Frame() const {
    Writer frame;
    frame.Length(payload_.size());
    return frame.payload_ + payload_;
  }

 private:
  // Keeps only the low 32 bits, so a text or a payload must stay below 4 GiB.
  void Length(std::size_t n) {
    for (int i = 0; i < 4; ++i) payload_ += static_cast<char>((n >> (8 * i)) & 0xff);
  }
  std::string payload_;
};

// Goes from the last byte to the first: 02 01 00 00 gives (1 << 8) | 2 = 258. Without the unsigned
// cast a byte from 0x80 up could be negative and set all the higher bits.
std::uint64_t Little(std::string_view bytes) {
  std::uint64_t n = 0;
  for (std::size_t i = bytes.size(); i-- > 0;) n = (n << 8) | static_cast<unsigned char>(bytes[i]);
  return n;
}

// Reads fields in order; the first one that does not fit says what went wrong.
class Reader {
 public:
  explicit Reader(std::string_view payload) : rest_(payload) {}
  bool Number(std::uint64_t& n, std::uint64_t max, const char* what) {
    // After a failure each read returns false and leaves its output alone, so the first message
    // survives.
    if (!error_.empty()) return false;
    if (rest_.size() < 8) return Fail(std::string("the frame ends inside ") + what);
    // A number out of range is not kept: a count read past its limit would drive a loop.
    const std::uint64_t read = Little(rest_.substr(0, 8));
    rest_.remove_prefix(8);
    if (read > max) return Fail(std::string(what) + " is out of range");
    n = read;
    return true;
  }
  bool Text(std::string& s, std::size_t max, const char* what) {
    if (!error_.empty()) return false;
    if (rest_.size() < 4) return Fail(std::string("the frame ends inside ") + what);
    const std::size_t n = Little(rest_.substr(0, 4));
    rest_.remove_prefix(4);
    // The limit is checked before the bytes at hand, so an oversized claim is named as such even
    // in a short frame.
    if (n > max) return Fail(std::string(what) + " is longer than " + std::to_string(max) + " bytes");
    if (n > rest_.size()) return Fail(std::string("the frame ends inside ") + what);
    s.assign(rest_.substr(0, n));
    rest_.remove_prefix(n);
    return true;
  }
  bool End(std::string& error) {
    if (error_.empty() && !rest_.empty()) error_ = "the frame has bytes past its last field";
    error = error_;
    return error_.empty();
  }

 private:
  bool Fail(std::string why) {
    error_ = std::move(why);
    return false;
  }
  std::string_view rest_;
  std::string error_;
};

constexpr std::uint64_t kMaxMilliseconds = 24ull * 3600 * 1000;
constexpr std::uint64_t kMaxHeaders = 64;

}  // namespace

std::string EncodeRequest(const TransferRequest& r) {
  Writer w;
  // The count goes before the pairs: it is all that tells the decoder where the headers end.
  w.Number(kRequest).Number(r.id).Text(r.url).Number(r.headers.size());
  for (const auto& [name, value] : r.headers) w.Text(name).Text(value);
  // A negative limit wraps to a huge number here, which DecodeRequest refuses as out of range.
  w.Number(static_cast<std::uint64_t>(r.limits.connectTimeoutMs))
      .Number(static_cast<std::uint64_t>(r.limits.totalTimeoutMs))
      .Number(r.limits.maxBodyBytes)
      .Number(static_cast<std::uint64_t>(r.limits.maxRedirects))
      .Text(r.limits.caFile);
  return w.Frame();
}

// The status line and the error are cut to what DecodeOutcome accepts, since one long text would
// make the whole outcome malformed. The body is not cut, so it must already respect its request's
// limit.
std::string EncodeOutcome(const TransferOutcome& o) {
  Writer w;
  w.Number(kOutcome)
      .Number(o.id)
      .Number(o.failed ? 1 : 0)
      .Number(static_cast<std::uint64_t>(o.status))
      .Text(o.statusLine.substr(0, kMaxOutcomeText))
      .Text(o.error.substr(0, kMaxOutcomeText))
      .Text(o.body);
  return w.Frame();
}

bool DecodeRequest(std::string_view payload, TransferRequest& r, std::string& error) {
  Reader in(payload);
  std::uint64_t kind = 0, headers = 0, connect = 0, total = 0, body = 0, redirects = 0;
  if (!in.Number(kind, UINT64_MAX, "the kind")) return in.End(error);
  if (kind != kRequest) {
    error = "not a request";
    return false;
  }
  in.Number(r.id, UINT64_MAX, "the id");
  in.Text(r.url, kMaxRequestBytes, "the URL");
  in.Number(headers, kMaxHeaders, "the header count");
  r.headers.clear();
  // If the count could not be read, it is still 0 and nothing loops. If a header fails, the
  // remaining rounds, 64 at most, add empty pairs and End reports the failure.
  for (std::uint64_t i = 0; i < headers; ++i) {
    std::string name, value;
    in.Text(name, kMaxRequestBytes, "a header name");
    in.Text(value, kMaxRequestBytes, "a header value");
    r.headers.emplace_back(std::move(name), std::move(value));
  }
  in.Number(connect, kMaxMilliseconds, "the connect timeout");
  in.Number(total, kMaxMilliseconds, "the timeout");
  in.Number(body, UINT32_MAX, "the body limit");
  in.Number(redirects, 100, "the redirect limit");
  in.Text(r.limits.caFile, kMaxRequestBytes, "the certificate file");
  // On failure the request may be partly filled and must not be used; the numeric limits are
  // stored only once the whole payload has proved well formed.
  if (!in.End(error)) return false;
  r.limits.connectTimeoutMs = static_cast<long>(connect);
  r.limits.totalTimeoutMs = static_cast<long>(total);
  r.limits.maxBodyBytes = static_cast<std::size_t>(body);
  r.limits.maxRedirects = static_cast<long>(redirects);
  return true;
}

bool DecodeOutcome(std::string_view payload, std::size_t maxBody, TransferOutcome& o, std::string& error) {
  Reader in(payload);
  std::uint64_t kind = 0, failed = 0, status = 0;
  if (!in.Number(kind, UINT64_MAX, "the kind")) return in.End(error);
  if (kind != kOutcome) {
    error = "not an answer";
    return false;
  }
  in.Number(o.id, UINT64_MAX, "the id");
  in.Number(failed, 1, "the failure flag");
  in.Number(status, 999, "the status");
  in.Text(o.statusLine, kMaxOutcomeText, "the status line");
  in.Text(o.error, kMaxOutcomeText, "the error");
  in.Text(o.body, maxBody, "the body");
  if (!in.End(error)) return false;
  o.failed = failed != 0;
  o.status = static_cast<long>(status);
  return true;
}

std::optional<std::string> FrameBuffer::Next(std::size_t maxPayload, std::string& error) {
  const std::string_view unread = std::string_view(bytes_).substr(start_);
  if (unread.size() < 4) return std::nullopt;
  const std::size_t length = Little(unread.substr(0, 4));
  // Checked before the payload has arrived, so that an oversized claim is refused at once and not
  // waited for.
  if (length > maxPayload) {
    error = "a frame of " + std::to_string(length) + " bytes, more than the " + std::to_string(maxPayload) +
            " allowed";
    return std::nullopt;
  }
  if (unread.size() < 4 + length) return std::nullopt;
  // A copy, because the clear and the erase below would pull the bytes from under a view.
  std::string payload(unread.substr(4, length));
  start_ += 4 + length;
  // Read bytes normally stay put and only start_ moves, which spares shifting the rest for each
  // frame. With 100000 bytes held, 40000 read ones stay; 70000 are erased, being over both 65536
  // and half.
  if (start_ == bytes_.size()) {
    bytes_.clear();
    start_ = 0;
  } else if (start_ > (1u << 16) && start_ > bytes_.size() / 2) {
    bytes_.erase(0, start_);  // the read part goes once it is most of the buffer
    start_ = 0;
  }
  return payload;
}

}  // namespace engine
