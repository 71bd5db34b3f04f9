#pragma once
// What a downloaded picture says about itself before anything decodes it. A banner is a
// PNG, a JPEG, a GIF or a WebP; any other format, and any picture whose header claims more
// pixels than the game will hold, is refused here, so that a tiny file from a server can
// never make the decoder allocate gigabytes or hold a frame for seconds.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class PictureFormat { Png, Jpeg, Gif, WebP };

// The most pixels (width × height) a downloaded picture may have. A banner is 640 × 100; a
// picture at the limit takes 4 MiB as rgba, so a list of hostile pictures cannot take a
// phone's memory.
inline constexpr std::size_t kMaxPicturePixels = 1024u * 1024u;

// The picture's media type ("image/png", ...), for a decoder that asks.
const char* MediaTypeOf(PictureFormat format);

struct PictureHeader {
  PictureFormat format = PictureFormat::Png;
  std::uint64_t width = 0, height = 0;  // of the largest image the file holds
};

// The banner format the bytes' magic number names, if any; nothing else is read.
std::optional<PictureFormat> FormatOf(std::string_view bytes);

// Reads the format from the bytes' magic number and the size from the format's own header
// (a GIF's logical screen and every frame's image descriptor, a JPEG's frame marker, a
// PNG's header chunk, a WebP's canvas and image). Refused, with `error` saying why: another
// format (named when it is known), a damaged or cut-short header, no pixels, or more than
// `maxPixels` (width × height). WebP is read only when `webp` is set (the decoder has it).
std::optional<PictureHeader> ReadPictureHeader(std::string_view bytes, std::size_t maxPixels, bool webp,
                                               std::string& error);

}  // namespace engine
