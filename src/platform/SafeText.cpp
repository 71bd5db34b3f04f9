#include "platform/SafeText.h"

namespace engine {
namespace {

constexpr const char* kHex = "0123456789abcdef";
constexpr const char* kReplacement = "\xef\xbf\xbd";  // U+FFFD

// The length of the valid sequence starting at `at` and its code point, or 0.
std::size_t Sequence(std::string_view s, std::size_t at, char32_t& code) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[at + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xbf;  // the second byte's range
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    code = lead & 0x1f;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    code = lead & 0x0f;
    if (lead == 0xe0) low = 0xa0;        // no overlong forms
    else if (lead == 0xed) high = 0x9f;  // no surrogates
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    code = lead & 0x07;
    if (lead == 0xf0) low = 0x90;        // no overlong forms
    else if (lead == 0xf4) high = 0x8f;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  if (at + length > s.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char b = byte(i);
    if (i == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xbf)) return 0;
    code = (code << 6) | (b & 0x3f);
  }
  return length;
}

// Characters that move the cursor, end a line or reorder what follows on a terminal or in
// a viewer, beyond the C0 controls.
bool ShownEscaped(char32_t c) {
  return (c >= 0x80 && c <= 0x9f) || c == 0x200e || c == 0x200f || (c >= 0x2028 && c <= 0x202e) ||
         (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string SafeText(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t at = 0; at < s.size();) {
    char32_t code = 0;
    const std::size_t length = Sequence(s, at, code);
    if (length == 0) {
      out += kReplacement;
      ++at;
      continue;
    }
    if (code < 0x20 || code == 0x7f) {
      switch (code) {
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        default:
          out += "\\x";
          out += kHex[code >> 4];
          out += kHex[code & 0xf];
      }
    } else if (ShownEscaped(code)) {
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 0xf];
    } else {
      out.append(s.substr(at, length));
    }
    at += length;
  }
  return out;
}

}  // namespace engine
