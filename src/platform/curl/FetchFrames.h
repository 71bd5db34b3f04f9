#pragma once
// The framing between the game and its fetch helper, one pipe each way. A frame is its
// payload's length (4 bytes, little-endian) and the payload: a kind, then fields, each a
// number (8 bytes, little-endian) or a text (its length in 4 bytes, then its bytes).
// Requests go to the helper; outcomes come back. Whoever reads a frame checks every length
// against its own limits first: the other side may be broken, or not the helper at all.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/curl/Transfers.h"

namespace engine {

std::string EncodeRequest(const TransferRequest& request);
std::string EncodeOutcome(const TransferOutcome& outcome);

// Both take a payload (without its length); false with `error` when it is malformed.
bool DecodeRequest(std::string_view payload, TransferRequest& request, std::string& error);
// `maxBody` bounds the body; the texts are bounded by `kMaxOutcomeText`.
bool DecodeOutcome(std::string_view payload, std::size_t maxBody, TransferOutcome& outcome,
                   std::string& error);

// Status lines and error texts are short; a longer one is malformed.
inline constexpr std::size_t kMaxOutcomeText = 16u << 10;
// A request's URL, headers and certificate path together.
inline constexpr std::size_t kMaxRequestBytes = 1u << 20;
// What an outcome's frame may hold besides its body.
inline constexpr std::size_t kOutcomeOverhead = 2 * kMaxOutcomeText + 64;

// Bytes read from a pipe, cut into frames.
class FrameBuffer {
 public:
  void Append(const char* data, std::size_t size) { bytes_.append(data, size); }
  // The next whole frame's payload; none while it is still arriving, and none with `error`
  // set when the next frame claims more than `maxPayload` bytes.
  std::optional<std::string> Next(std::size_t maxPayload, std::string& error);
  bool empty() const { return bytes_.size() == start_; }

 private:
  std::string bytes_;
  std::size_t start_ = 0;  // where the unread bytes begin
};

}  // namespace engine
