#pragma once
// PNG pictures through libpng alone: the art, the banners and the screenshots are PNGs, and
// libpng is a small library the game loads anyway.
//
// Implements: reading a PNG from a file or from bytes, row by row or whole (interlaced too),
// every kind of PNG as 8-bit colour and alpha in the order asked for; writing 8-bit colour
// and alpha rows as a PNG in memory.
// Limitations: a damaged or cut-short file is an error (said by `error()`), never a crash;
// the colours are taken as they are stored (no gamma correction), as SDL2_image took them.
// Dependencies: libpng.
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

struct png_struct_def;
struct png_info_def;

namespace engine::desktop {

class PngReader {
 public:
  enum class Order { Rgba, Bgra };  // the bytes of a pixel in memory

  explicit PngReader(std::string_view bytes);  // kept by the caller while the reader reads
  static PngReader FromFile(const std::string& path);
  PngReader(PngReader&& other) noexcept;
  PngReader& operator=(PngReader&&) = delete;
  PngReader(const PngReader&) = delete;
  ~PngReader();

  // Reads up to the pixels; false with `error()` set when the bytes are no PNG or damaged.
  // `checkStream` false leaves out zlib's own checksum of the pixels (the chunks keep theirs).
  bool Begin(Order order, bool checkStream = true);
  int width() const { return width_; }
  int height() const { return height_; }
  bool interlaced() const { return interlaced_; }
  // The next row, width × 4 bytes (not for an interlaced picture).
  bool ReadRow(unsigned char* row);
  // The whole picture, width × height × 4 bytes, rows one after another.
  bool ReadImage(unsigned char* pixels);
  const std::string& error() const { return error_; }
  // After a failed Begin: the bytes do not even start as a PNG does.
  bool notPng() const { return notPng_; }

 private:
  PngReader() = default;
  static void OnError(png_struct_def* png, const char* message);
  static void OnRead(png_struct_def* png, unsigned char* data, std::size_t length);

  png_struct_def* png_ = nullptr;
  png_info_def* info_ = nullptr;
  std::FILE* file_ = nullptr;
  std::string_view bytes_;
  std::size_t at_ = 0;
  int width_ = 0, height_ = 0;
  bool interlaced_ = false, notPng_ = false;
  std::string error_;
};

// `height` rows of `width` pixels, 4 bytes each in `order`, `pitch` bytes apart, as the bytes
// of a PNG with colour and alpha (libpng's default compression and row filters); false with
// `error` set.
bool EncodePng(const unsigned char* pixels, int width, int height, std::ptrdiff_t pitch,
               PngReader::Order order, std::string& png, std::string& error);

}  // namespace engine::desktop
