/*
 * Recognises a picture by its first bytes and reads its dimensions without decoding pixels,
 * refusing formats that aren't shown, damaged files and sizes over a pixel limit.
 * ReadPictureHeader picks the format with FormatOf and hands the bytes to the matching reader. The
 * readers report through a shared Reading, which keeps the largest size, the first size over the
 * limit and the first error. Afterwards ReadPictureHeader turns that record into a header or an
 * error text.
 */
#include "platform/PictureHeader.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace engine {
namespace {

// A progressive JPEG decodes the whole picture once per scan; ordinary encoders write up
// to a dozen scans, a hostile file could hold hundreds of thousands.
constexpr int kMaxJpegScans = 32;

// A bounds-aware view of the file; it copies nothing, so the buffer must outlive it. At and the
// number readers don't check their range: call Has first for all the bytes they will touch.
class Bytes {
 public:
  explicit Bytes(std::string_view s) : s_(s) {}
  std::size_t size() const { return s_.size(); }
  // Compares by subtraction because at + n could wrap around for a huge n.
  bool Has(std::size_t at, std::size_t n) const { return at <= s_.size() && n <= s_.size() - at; }
  // Without the cast, bytes from 0x80 up could turn negative and become huge when widened.
  unsigned At(std::size_t at) const { return static_cast<unsigned char>(s_[at]); }
  // The bytes 34 12 give 0x1234 here and 0x3412 in Be16.
  std::uint32_t Le16(std::size_t at) const { return At(at) | (At(at + 1) << 8); }
  std::uint32_t Le24(std::size_t at) const { return Le16(at) | (At(at + 2) << 16); }
  std::uint32_t Le32(std::size_t at) const { return Le16(at) | (Le16(at + 2) << 16); }
  std::uint32_t Be16(std::size_t at) const { return (At(at) << 8) | At(at + 1); }
  std::uint32_t Be32(std::size_t at) const { return (Be16(at) << 16) | Be16(at + 2); }
  // Checks the range itself, so it may be asked about offsets past the end.
  bool Is(std::size_t at, std::string_view magic) const {
    return Has(at, magic.size()) && s_.substr(at, magic.size()) == magic;
  }
  std::string_view view() const { return s_; }

 private:
  std::string_view s_;
};

// Sides are 64 bits wide so that the product of two 32-bit sides can't overflow.
struct Size {
  std::uint64_t width = 0, height = 0;
};

// The result of reading one format: the largest size met, or why the file is refused.
struct Reading {
  Size largest;
  std::string error;
  std::optional<Size> tooLarge;
  std::size_t maxPixels = 0;

  // Called for each size a file declares. The limit itself is allowed: with maxPixels at 1000000,
  // 1000 x 1000 passes and 1000 x 1001 is too large. The first size over the limit is kept for the
  // message.
  void Meet(std::uint64_t width, std::uint64_t height) {
    if (tooLarge) return;
    if (width * height > maxPixels) tooLarge = Size{width, height};
    if (width * height > largest.width * largest.height) largest = {width, height};
  }
  // Keeps the first reason only, and returns false so that a reader can return the call directly.
  bool Fail(std::string why) {
    if (error.empty()) error = std::move(why);
    return false;
  }
  bool failed() const { return !error.empty() || tooLarge; }
};

// Only the header chunk is read; the rest of the file isn't looked at. A zero side is left for
// ReadPictureHeader to refuse.
bool ReadPng(const Bytes& b, Reading& r) {
  // The signature, then the header chunk, which must come first: 13 bytes, width and height.
  if (!b.Has(0, 24) || b.Be32(8) != 13 || !b.Is(12, "IHDR"))
    return r.Fail("The PNG picture is damaged: no header chunk");
  // The sides are big-endian, after the 8-byte signature, the chunk's length and its name.
  r.Meet(b.Be32(16), b.Be32(20));
  return true;
}

// The markers C0 to CF start a frame, except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
// coding settings).
bool IsJpegFrame(unsigned marker) {
  return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

// Goes on past the frame header, although the size is known by then, to count the scans and to
// catch a second frame header. A file that is cut short after its frame header is accepted.
bool ReadJpeg(const Bytes& b, Reading& r) {
  // Segments after the start of the image: 0xFF, a marker, and (for most) a length. The
  // frame marker before the first scan tells the size; the entropy-coded data after each
  // scan header runs to the next marker.
  std::size_t at = 2;
  bool frame = false;
  int scans = 0;
  while (at < b.size()) {
    // Each turn must start on a 0xFF; the scan loop below leaves the position on one too.
    if (b.At(at) != 0xff)
      return frame ? r.Fail("The JPEG picture is damaged: bytes between its segments")
                   : r.Fail("The JPEG picture is damaged before its frame header");
    while (at < b.size() && b.At(at) == 0xff) ++at;  // fill bytes
    if (at >= b.size()) break;
    const unsigned marker = b.At(at++);
    if (marker == 0xd9) break;                                           // the end of the image
    // Restart markers and 0x01 stand alone, so reading a length after them would misplace the
    // walk.
    if ((marker >= 0xd0 && marker <= 0xd7) || marker == 0x01) continue;  // no length
    if (marker == 0xd8 || marker == 0x00) return r.Fail("The JPEG picture is damaged: a misplaced marker");
    // The length includes its own two bytes, so less than 2 is impossible.
    if (!b.Has(at, 2) || b.Be16(at) < 2 || !b.Has(at, b.Be16(at)))
      return frame ? true : r.Fail("The JPEG picture is cut short before its frame header");
    const std::size_t length = b.Be16(at);
    if (IsJpegFrame(marker)) {
      if (frame) return r.Fail("The JPEG picture is damaged: a second frame header");
      // The count of components is at offset 7, so eight bytes are needed before reading it.
      if (length < 8) return r.Fail("The JPEG picture is damaged: a short frame header");
      frame = true;
      const unsigned components = b.At(at + 7);
      if (components != 1 && components != 3 && components != 4)
        return r.Fail("The JPEG picture has " + std::to_string(components) + " colour components");
      if (b.Be16(at + 3) == 0 || b.Be16(at + 5) == 0) return r.Fail("The JPEG picture has no pixels");
      // Height comes before width in the segment, hence the swapped offsets.
      r.Meet(b.Be16(at + 5), b.Be16(at + 3));
      if (r.failed()) return false;
    }
    // For a scan this skips only its header; the coded data after it has no length and must be
    // searched.
    at += length;
    if (marker == 0xda) {  // a scan: its coded data, up to the next marker
      if (!frame) return r.Fail("The JPEG picture is damaged: a scan before its frame header");
      if (++scans > kMaxJpegScans)
        return r.Fail("The JPEG picture has more than " + std::to_string(kMaxJpegScans) + " scans");
      for (;;) {
        const std::size_t mark = b.view().find('\xff', at);
        if (mark == std::string_view::npos || mark + 1 >= b.size())
          return true;  // no end marker: the decoder stops there
        at = mark;
        const unsigned next = b.At(at + 1);
        // Within coded data, FF 00 stands for a data byte of FF, and D0 to D7 are restart markers;
        // neither ends the scan. Another marker does, and the outer loop then reads it.
        if (next != 0x00 && next != 0xff && !(next >= 0xd0 && next <= 0xd7)) break;
        // One byte, not two: in FF FF D9 the second FF starts the marker.
        at += 1;
      }
    }
  }
  return frame ? true : r.Fail("The JPEG picture has no frame header");
}

// Skips the data sub-blocks that follow an extension or an image: sizes, up to a 0.
bool SkipGifBlocks(const Bytes& b, std::size_t& at) {
  // For the bytes 2, a, b, 0 this moves on by 4 and returns true. Running out of data before the 0
  // gives false.
  while (b.Has(at, 1)) {
    const unsigned n = b.At(at++);
    if (n == 0) return true;
    if (!b.Has(at, n)) return false;
    at += n;
  }
  return false;
}

// Measures the logical screen and also each frame, since a frame may declare a larger size than
// the screen. Once one frame has been met, a cut-short file is accepted.
bool ReadGif(const Bytes& b, Reading& r) {
  if (!b.Has(0, 13)) return r.Fail("The GIF picture is cut short before its screen descriptor");
  r.Meet(b.Le16(6), b.Le16(8));  // the logical screen
  if (r.failed()) return false;
  std::size_t at = 13;
  // A palette has 3 bytes for each of 2^(n+1) colours, with n in the low three bits: n = 0 skips 6
  // bytes, n = 7 skips 768. If that leads past the end, the loop below doesn't start.
  if (b.At(10) & 0x80) at += 3u << ((b.At(10) & 7) + 1);  // the global palette
  int frames = 0;
  while (b.Has(at, 1)) {
    const unsigned introducer = b.At(at++);
    if (introducer == ';') break;  // the end of the file
    if (introducer == '!') {       // an extension: its label and sub-blocks
      if (!b.Has(at, 1)) break;
      ++at;
      if (!SkipGifBlocks(b, at))
        return frames ? true : r.Fail("The GIF picture is cut short in an extension");
      continue;
    }
    if (introducer != ',') return r.Fail("The GIF picture is damaged: an unknown block");
    if (!b.Has(at, 9))
      return frames ? true : r.Fail("The GIF picture is damaged: an image descriptor is cut short");
    // The descriptor starts with four bytes of position, so the sides begin at offset 4.
    const std::uint64_t width = b.Le16(at + 4), height = b.Le16(at + 6);
    if (width == 0 || height == 0) return r.Fail("The GIF picture has a frame without pixels");
    r.Meet(width, height);
    if (r.failed()) return false;
    // Counted before its data is walked, so a picture cut short within its first frame still
    // passes.
    ++frames;
    const unsigned flags = b.At(at + 8);
    at += 9;
    if (flags & 0x80) at += 3u << ((flags & 7) + 1);  // the frame's own palette
    ++at;                                             // the code size
    if (!SkipGifBlocks(b, at)) break;                 // the image data, cut short
  }
  return frames ? true : r.Fail("The GIF picture is damaged: it holds no image");
}

// Stops at the first image chunk. In an extended file both the canvas and that image go through
// Meet, so either can exceed the limit.
bool ReadWebp(const Bytes& b, Reading& r) {
  // RIFF chunks: a plain lossy ("VP8 ") or lossless ("VP8L") image, or an extended header
  // ("VP8X") with the canvas size, followed by its chunks.
  bool image = false;
  // The chunks begin after "RIFF", a size and "WEBP"; that overall size isn't used.
  for (std::size_t at = 12; b.Has(at, 8);) {
    const std::uint64_t length = b.Le32(at + 4);
    const std::size_t data = at + 8;
    if (b.Is(at, "VP8 ")) {
      if (!b.Has(data, 10) || !b.Is(data + 3, std::string_view("\x9d\x01\x2a", 3)))
        return r.Fail("The WebP picture is damaged: a lossy image header");
      // The low 14 bits hold the side; the upper two are a scaling hint and are masked off.
      r.Meet(b.Le16(data + 6) & 0x3fff, b.Le16(data + 8) & 0x3fff);
      image = true;
    } else if (b.Is(at, "VP8L")) {
      if (!b.Has(data, 5) || b.At(data) != 0x2f)
        return r.Fail("The WebP picture is damaged: a lossless image header");
      // Width and height are packed as 14 bits each, both stored less one, so zero bits mean 1 x
      // 1.
      const std::uint32_t bits = b.Le32(data + 1);
      r.Meet((bits & 0x3fff) + 1, ((bits >> 14) & 0x3fff) + 1);
      image = true;
    } else if (b.Is(at, "VP8X")) {
      // The extended header counts only as the very first chunk.
      if (at != 12 || !b.Has(data, 10)) return r.Fail("The WebP picture is damaged: its extended header");
      if (b.At(data) & 0x02)
        return r.Fail("The answer is an animated WebP picture, which the game does not show");
      // Stored less one in 24 bits each: 799 and 599 mean 800 x 600.
      r.Meet(std::uint64_t{b.Le24(data + 4)} + 1, std::uint64_t{b.Le24(data + 7)} + 1);
    } else if (at == 12) {
      return r.Fail("The WebP picture is damaged: no image header");
    }
    if (r.failed() || image) break;
    // Chunks are padded to even lengths, so a length of 5 moves on by 6. A length beyond the file
    // is capped at the file's size, which still lands past the end and ends the loop.
    at = data + static_cast<std::size_t>(std::min<std::uint64_t>(length + (length & 1), b.size()));
  }
  if (r.failed()) return false;
  return image ? true : r.Fail("The WebP picture is damaged: it holds no image");
}

bool StartsWithSvg(std::string_view s) {
  // Skips a UTF-8 byte order mark, then white space. The "<svg" may come later within the first
  // 4096 bytes, so an XML declaration or a comment can precede it.
  if (s.starts_with("\xef\xbb\xbf")) s.remove_prefix(3);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  if (!s.starts_with("<")) return false;
  std::string head(s.substr(0, 4096));
  for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return head.find("<svg") != std::string::npos;
}

// The formats a decoder might know but a banner does not use, by their magic numbers.
const char* OtherFormat(const Bytes& b) {
  if (b.Is(0, "BM")) return "a BMP";
  if (b.Is(0, "qoif")) return "a QOI";
  // The explicit lengths matter: these magics contain zero bytes, at which a plain literal would
  // be cut off.
  if (b.Is(0, std::string_view("II*\0", 4)) || b.Is(0, std::string_view("MM\0*", 4))) return "a TIFF";
  if (b.Is(0, std::string_view("\0\0\1\0", 4)) || b.Is(0, std::string_view("\0\0\2\0", 4))) return "an ICO";
  if (b.Is(0, "gimp xcf")) return "an XCF";
  if (b.Is(0, "/* XPM */")) return "an XPM";
  if (b.Is(0, "FORM") && (b.Is(8, "ILBM") || b.Is(8, "PBM "))) return "an LBM";
  if (b.Is(4, "ftypavi")) return "an AVIF";
  if (b.Is(4, "ftyphei") || b.Is(4, "ftypmif1")) return "a HEIF";
  if (b.Is(0, "\xff\x0a") || b.Is(0, std::string_view("\0\0\0\x0cJXL \r\n\x87\n", 12))) return "a JPEG XL";
  // A letter and a digit alone would match ordinary text too easily, so white space must follow.
  if (b.Has(0, 3) && b.At(0) == 'P' && b.At(1) >= '1' && b.At(1) <= '7' &&
      std::isspace(static_cast<int>(b.At(2))))
    return "a PNM";
  if (b.Has(0, 3) && b.At(0) == 0x0a && b.At(1) <= 5 && b.At(2) == 1) return "a PCX";
  // This signature stands at the end of the file, not at the start.
  if (b.size() >= 18 && b.view().ends_with(std::string_view("TRUEVISION-XFILE.\0", 18))) return "a TGA";
  if (StartsWithSvg(b.view())) return "an SVG";
  return nullptr;
}

}  // namespace

const char* MediaTypeOf(PictureFormat format) {
  switch (format) {
    case PictureFormat::Png:
      return "image/png";
    case PictureFormat::Jpeg:
      return "image/jpeg";
    case PictureFormat::Gif:
      return "image/gif";
    case PictureFormat::WebP:
      return "image/webp";
  }
  // Reached only by a value outside the named formats.
  return "application/octet-stream";
}

// Goes by the content alone. RIFF also wraps other kinds of media, so "WEBP" at offset 8 is
// checked as well. Input too short for a magic simply doesn't match.
std::optional<PictureFormat> FormatOf(std::string_view bytes) {
  const Bytes b(bytes);
  if (b.Is(0, std::string_view("\x89PNG\r\n\x1a\n", 8))) return PictureFormat::Png;
  if (b.Is(0, "\xff\xd8\xff")) return PictureFormat::Jpeg;
  if (b.Is(0, "GIF87a") || b.Is(0, "GIF89a")) return PictureFormat::Gif;
  if (b.Is(0, "RIFF") && b.Is(8, "WEBP")) return PictureFormat::WebP;
  return std::nullopt;
}

// An empty result comes with a reason in error; on success error is left as it was. The webp flag
// says whether WebP is accepted, and changes the list of formats in the messages.
std::optional<PictureHeader> ReadPictureHeader(std::string_view bytes, std::size_t maxPixels, bool webp,
                                               std::string& error) {
  const Bytes b(bytes);
  const char* shown = webp ? "only PNG, JPEG, GIF and WebP" : "only PNG, JPEG and GIF";
  if (bytes.empty()) {
    error = "The picture is empty";
    return std::nullopt;
  }
  PictureHeader header;
  Reading r;
  r.maxPixels = maxPixels;
  const std::optional<PictureFormat> format = FormatOf(bytes);
  if (format == PictureFormat::WebP && !webp) {
    error = "The answer is a WebP picture, which this build does not show (" + std::string(shown) + ")";
    return std::nullopt;
  }
  if (format) {
    header.format = *format;
    // The readers' return values are not needed here: the outcome is taken from r below.
    switch (*format) {
      case PictureFormat::Png:
        ReadPng(b, r);
        break;
      case PictureFormat::Jpeg:
        ReadJpeg(b, r);
        break;
      case PictureFormat::Gif:
        ReadGif(b, r);
        break;
      case PictureFormat::WebP:
        ReadWebp(b, r);
        break;
    }
  } else if (const char* other = OtherFormat(b)) {
    error = "The answer is " + std::string(other) + " picture, which the game does not show (" + shown + ")";
    return std::nullopt;
  } else {
    error = "The answer is not a picture the game shows (" + std::string(shown) + ")";
    return std::nullopt;
  }
  if (r.tooLarge) {
    error = "The picture is larger than the limit of " + std::to_string(maxPixels) +
            " pixels: " + std::to_string(r.tooLarge->width) + " x " + std::to_string(r.tooLarge->height);
    return std::nullopt;
  }
  if (!r.error.empty()) {
    error = r.error;
    return std::nullopt;
  }
  // Catches a zero side in a PNG or a lossy WebP, whose readers don't test for it.
  if (r.largest.width == 0 || r.largest.height == 0) {
    error = "The picture has no pixels";
    return std::nullopt;
  }
  // The largest single size by area, not a box around them all: a GIF screen of 100 x 50 with a
  // frame of 40 x 200 gives 40 x 200.
  header.width = r.largest.width;
  header.height = r.largest.height;
  return header;
}

}  // namespace engine
