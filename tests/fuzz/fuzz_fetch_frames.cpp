// The bytes on the fetch helper's pipes, read as the game reads the helper's answers and as
// the helper reads the game's requests: cut into frames, each decoded or refused. Whatever is
// accepted stays within the reader's limits and encodes back to a frame that decodes the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "platform/curl/FetchFrames.h"

namespace {

// A small body limit, so that the fuzzer can reach it.
constexpr std::size_t kMaxBody = 4096;

bool SameOutcome(const engine::TransferOutcome& a, const engine::TransferOutcome& b) {
  return a.id == b.id && a.failed == b.failed && a.status == b.status && a.statusLine == b.statusLine &&
         a.error == b.error && a.body == b.body;
}

bool SameRequest(const engine::TransferRequest& a, const engine::TransferRequest& b) {
  return a.id == b.id && a.url == b.url && a.headers == b.headers &&
         a.limits.connectTimeoutMs == b.limits.connectTimeoutMs &&
         a.limits.totalTimeoutMs == b.limits.totalTimeoutMs &&
         a.limits.maxBodyBytes == b.limits.maxBodyBytes && a.limits.maxRedirects == b.limits.maxRedirects &&
         a.limits.caFile == b.limits.caFile;
}

void CheckOutcome(std::string_view payload) {
  engine::TransferOutcome outcome;
  std::string error;
  if (!engine::DecodeOutcome(payload, kMaxBody, outcome, error)) {
    fuzz::Check(!error.empty(), "a refused answer says why");
    return;
  }
  fuzz::Check(outcome.body.size() <= kMaxBody, "an answer's body is within its limit");
  fuzz::Check(
      outcome.statusLine.size() <= engine::kMaxOutcomeText && outcome.error.size() <= engine::kMaxOutcomeText,
      "an answer's texts are within their limit");
  const std::string again = engine::EncodeOutcome(outcome);
  engine::FrameBuffer frames;
  frames.Append(again.data(), again.size());
  const std::optional<std::string> frame = frames.Next(kMaxBody + engine::kOutcomeOverhead, error);
  fuzz::Check(frame.has_value(), "an accepted answer encodes to a whole frame within the limit");
  engine::TransferOutcome decoded;
  fuzz::Check(engine::DecodeOutcome(*frame, kMaxBody, decoded, error) && SameOutcome(decoded, outcome),
              "an accepted answer encodes back to itself");
}

void CheckRequest(std::string_view payload) {
  engine::TransferRequest request;
  std::string error;
  if (!engine::DecodeRequest(payload, request, error)) {
    fuzz::Check(!error.empty(), "a refused request says why");
    return;
  }
  std::size_t bytes = request.url.size() + request.limits.caFile.size();
  for (const auto& [name, value] : request.headers) bytes += name.size() + value.size();
  fuzz::Check(bytes <= engine::kMaxRequestBytes, "a request's texts are within their limit");
  const std::string again = engine::EncodeRequest(request);
  engine::FrameBuffer frames;
  frames.Append(again.data(), again.size());
  const std::optional<std::string> frame = frames.Next(engine::kMaxRequestBytes, error);
  fuzz::Check(frame.has_value(), "an accepted request encodes to a whole frame within the limit");
  engine::TransferRequest decoded;
  fuzz::Check(engine::DecodeRequest(*frame, decoded, error) && SameRequest(decoded, request),
              "an accepted request encodes back to itself");
}

}  // namespace

// The first byte sets how many bytes each read from the pipe hands over (a pipe delivers a
// stream in pieces of any size); the rest is the stream.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0];
  const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);
  engine::FrameBuffer frames;
  std::string error;
  std::size_t handed = 0, payloadBytes = 0;
  for (std::size_t at = 0; at < stream.size(); at += piece) {
    const std::string_view chunk = stream.substr(at, piece);
    frames.Append(chunk.data(), chunk.size());
    handed += chunk.size();
    while (const std::optional<std::string> payload =
               frames.Next(kMaxBody + engine::kOutcomeOverhead, error)) {
      fuzz::Check(payload->size() <= kMaxBody + engine::kOutcomeOverhead, "a frame is within its limit");
      payloadBytes += 4 + payload->size();
      fuzz::Check(payloadBytes <= handed, "a frame holds only bytes that arrived");
      CheckOutcome(*payload);
      CheckRequest(*payload);
    }
    if (!error.empty()) return 0;  // the reader stops at a frame too large: the pipe is broken
  }
  return 0;
}
