// A downloaded picture's header, read before any decoder sees the bytes: either refused with
// a reason, or a banner format with a size inside the pixel limit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "platform/PictureHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const bool webp : {false, true}) {
    std::string error;
    const auto header = engine::ReadPictureHeader(bytes, engine::kMaxPicturePixels, webp, error);
    if (!header) {
      fuzz::Check(!error.empty(), "a refused picture says why");
      continue;
    }
    fuzz::Check(header->width > 0 && header->height > 0, "an accepted picture has pixels");
    fuzz::Check(header->width <= engine::kMaxPicturePixels / header->height,
                "an accepted picture is within the pixel limit");
    fuzz::Check(engine::FormatOf(bytes) == header->format, "the format is the one the magic number names");
    fuzz::Check(webp || header->format != engine::PictureFormat::WebP, "WebP only where the decoder has it");
  }
  return 0;
}
