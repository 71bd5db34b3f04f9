/*
 * Reads PNGs into 8-bit, four-channel pixels, by row or whole, and writes such pixels as a PNG in
 * memory, all through libpng. libpng's error handler must not return: the ones here keep the first
 * message and jump to the setjmp of the function now running, which then returns false. Each
 * function sets its own jump point, because one set in a function that has returned is no longer
 * valid. Begin has to succeed before ReadRow or ReadImage is called.
 */
#include "platform/desktop/PngCodec.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <utility>
#include <vector>

namespace engine::desktop {

PngReader::PngReader(std::string_view bytes) : bytes_(bytes) {}

PngReader PngReader::FromFile(const std::string& path) {
  // A file that does not open still yields a reader; Begin sees error_ set and returns false.
  PngReader reader;
  if (!(reader.file_ = std::fopen(path.c_str(), "rb"))) reader.error_ = "cannot open '" + path + "'";
  return reader;
}

// Only before Begin: libpng's structures point back at the reader from then on.
PngReader::PngReader(PngReader&& other) noexcept
    : png_(std::exchange(other.png_, nullptr)),
      info_(std::exchange(other.info_, nullptr)),
      file_(std::exchange(other.file_, nullptr)),
      bytes_(other.bytes_),
      at_(other.at_),
      error_(std::move(other.error_)) {}

// Also runs after a Begin that stopped halfway, so the info structure may be missing while the
// read structure exists.
PngReader::~PngReader() {
  if (png_) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
  if (file_) std::fclose(file_);
}

// The reader comes back through the error pointer given at creation. The jump skips destructors
// between here and the setjmp, so no local that needs one may be alive there.
void PngReader::OnError(png_struct_def* png, const char* message) {
  auto* reader = static_cast<PngReader*>(png_get_error_ptr(png));
  if (reader->error_.empty()) reader->error_ = message ? message : "damaged";
  png_longjmp(png, 1);
}

// libpng expects exactly `length` bytes or an error; png_error does not return, so the copy below
// runs only when they are there.
void PngReader::OnRead(png_struct_def* png, unsigned char* data, std::size_t length) {
  auto* reader = static_cast<PngReader*>(png_get_io_ptr(png));
  if (reader->file_) {
    if (std::fread(data, 1, length, reader->file_) != length) png_error(png, "the file is cut short");
    return;
  }
  // at_ never passes the size, so the subtraction cannot wrap: with 100 bytes and at_ at 90, 10
  // more pass and 11 fail.
  if (length > reader->bytes_.size() - reader->at_) png_error(png, "the picture is cut short");
  std::memcpy(data, reader->bytes_.data() + reader->at_, length);
  reader->at_ += length;
}

bool PngReader::Begin(Order order, bool checkStream) {
  if (!error_.empty()) return false;
  png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, OnError, [](png_structp, png_const_charp) {});
  if (!png_ || !(info_ = png_create_info_struct(png_))) {
    error_ = "no memory for the PNG reader";
    return false;
  }
  // The signature is read by hand, before libpng sees any data, so that notPng_ can tell another
  // format from a damaged PNG. Input shorter than eight bytes counts as no PNG.
  unsigned char signature[8] = {};
  if (file_) {
    notPng_ = std::fread(signature, 1, sizeof signature, file_) != sizeof signature;
  } else {
    notPng_ = bytes_.size() < sizeof signature;
    if (!notPng_) std::memcpy(signature, bytes_.data(), sizeof signature);
    at_ = sizeof signature;
  }
  if (notPng_ || png_sig_cmp(signature, 0, sizeof signature) != 0) {
    notPng_ = true;
    error_ = "not a PNG";
    return false;
  }
  // Errors from the libpng calls below land here, those raised in OnRead included, with error_
  // already set.
  if (setjmp(png_jmpbuf(png_))) return false;
  png_set_read_fn(png_, this, OnRead);
  // Those eight bytes are already consumed; without this libpng would look for the signature after
  // them.
  png_set_sig_bytes(png_, sizeof signature);
  if (!checkStream) png_set_option(png_, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
  png_read_info(png_, info_);
  const png_uint_32 width = png_get_image_width(png_, info_), height = png_get_image_height(png_, info_);
  const int type = png_get_color_type(png_, info_);
  interlaced_ = png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE;
  // Every kind of PNG as 8-bit colour and alpha.
  png_set_strip_16(png_);
  png_set_packing(png_);
  // The steps together bring each pixel to four bytes. A 4-bit grey of 5 is widened to 5 * 17 =
  // 85, then becomes 85, 85, 85 and gets an alpha of 255. Transparency stored apart from the
  // pixels is turned into alpha; the opaque filler goes only to pictures without an alpha channel.
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png_);
  if (type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png_, info_) < 8) png_set_expand_gray_1_2_4_to_8(png_);
  if (png_get_valid(png_, info_, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png_);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png_);
  png_set_add_alpha(png_, 0xff, PNG_FILLER_AFTER);
  if (order == Order::Bgra) png_set_bgr(png_);
  if (interlaced_) png_set_interlace_handling(png_);
  // Must follow all the settings above, as it makes the row size reflect them. The check after it
  // protects the caller's buffer: a width of 10 must give 40 bytes a row.
  png_read_update_info(png_, info_);
  if (png_get_rowbytes(png_, info_) != static_cast<std::size_t>(width) * 4)
    png_error(png_, "unexpected layout");
  // libpng refuses more than a million pixels a side, so both fit an int.
  width_ = static_cast<int>(width);
  height_ = static_cast<int>(height);
  return true;
}

// An interlaced picture is refused because its rows are complete only after several passes. Call
// this at most height() times.
bool PngReader::ReadRow(unsigned char* row) {
  if (!png_ || !error_.empty() || interlaced_) return false;
  if (setjmp(png_jmpbuf(png_))) return false;
  png_read_row(png_, row, nullptr);
  return true;
}

bool PngReader::ReadImage(unsigned char* pixels) {
  if (!png_ || !error_.empty()) return false;
  // Built before the jump point, so an error jumps over no destructor and the vector is freed on
  // return. At a width of 100, row 2 starts at byte 800.
  std::vector<png_bytep> rows(static_cast<std::size_t>(height_));
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = pixels + y * static_cast<std::size_t>(width_) * 4;
  if (setjmp(png_jmpbuf(png_))) return false;
  png_read_image(png_, rows.data());
  return true;
}

namespace {

// Its destructor frees libpng's structures on each way out of EncodePng.
struct Writer {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::string* bytes = nullptr;
  std::string error;
  ~Writer() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  }
};

}  // namespace

bool EncodePng(const unsigned char* pixels, int width, int height, std::ptrdiff_t pitch,
               PngReader::Order order, std::string& png, std::string& error) {
  Writer w;  // built before the jump point: a libpng error lands there with nothing to unwind
  w.bytes = &png;
  png.clear();
  w.png = png_create_write_struct(
      PNG_LIBPNG_VER_STRING, &w,
      [](png_structp p, png_const_charp message) {
        auto* writer = static_cast<Writer*>(png_get_error_ptr(p));
        if (writer->error.empty()) writer->error = message ? message : "cannot write the PNG";
        png_longjmp(p, 1);
      },
      [](png_structp, png_const_charp) {});
  if (!w.png || !(w.info = png_create_info_struct(w.png))) {
    error = "no memory for the PNG writer";
    return false;
  }
  // A height of zero or less gives no rows, and png_set_IHDR then refuses it with an error.
  std::vector<png_const_bytep> rows(static_cast<std::size_t>(height > 0 ? height : 0));
  // The index is made signed so that a negative pitch works: at -400, row 2 lies 800 bytes before
  // `pixels`. A pitch above width * 4 skips the padding.
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
  // On an error the bytes written so far are dropped, so `png` is empty whenever this returns
  // false.
  if (setjmp(png_jmpbuf(w.png))) {
    error = w.error;
    png.clear();
    return false;
  }
  png_set_write_fn(
      w.png, &w,
      [](png_structp p, png_bytep data, std::size_t length) {
        static_cast<Writer*>(png_get_io_ptr(p))->bytes->append(reinterpret_cast<const char*>(data), length);
      },
      [](png_structp) {});
  png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(w.png, w.info);
  // PNG stores red first, so Bgra rows are swapped as they are written.
  if (order == PngReader::Order::Bgra) png_set_bgr(w.png);
  png_write_image(w.png, const_cast<png_bytepp>(rows.data()));
  // Writes the closing chunk, without which the PNG would count as cut short.
  png_write_end(w.png, nullptr);
  return true;
}

}  // namespace engine::desktop
