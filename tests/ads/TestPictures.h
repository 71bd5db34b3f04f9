#pragma once
// Picture files made byte by byte for the HTTP client's and the house-ad panel's tests and
// for the house-ad benchmark: small good pictures in each format a banner may use, and tiny
// files that claim a huge size or come in a format the game does not show.
#include <SDL2/SDL_image.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

inline void Le16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>((v >> 8) & 0xff);
}
inline void Le32(std::string& out, std::uint32_t v) {
  Le16(out, v & 0xffff);
  Le16(out, v >> 16);
}
inline void Be16(std::string& out, unsigned v) {
  out += static_cast<char>((v >> 8) & 0xff);
  out += static_cast<char>(v & 0xff);
}
inline void Be32(std::string& out, std::uint32_t v) {
  Be16(out, v >> 16);
  Be16(out, v & 0xffff);
}

struct GifFrame {
  int width, height;
  bool filled = true;  // every pixel coded; otherwise only one pixel before the end code
};

// A GIF with a two-colour palette (colour 0 is 10, 20, 30) whose frames are all colour 0.
// The pixels are coded as literals, with a clear code after every two, so that the code
// size stays at 3 bits.
inline std::string Gif(int screenWidth, int screenHeight, std::initializer_list<GifFrame> frames) {
  std::string out = "GIF89a";
  Le16(out, static_cast<unsigned>(screenWidth));
  Le16(out, static_cast<unsigned>(screenHeight));
  out += '\x80';  // a global palette of 2 colours
  out += '\0';
  out += '\0';
  out += std::string("\x0a\x14\x1e\xff\xff\xff", 6);
  for (const GifFrame& f : frames) {
    out += ',';
    Le16(out, 0);
    Le16(out, 0);
    Le16(out, static_cast<unsigned>(f.width));
    Le16(out, static_cast<unsigned>(f.height));
    out += '\0';
    out += '\x02';  // minimum code size: clear is 4, end is 5
    std::vector<int> codes{4};
    const long pixels = f.filled ? static_cast<long>(f.width) * f.height : 1;
    for (long i = 0; i < pixels; ++i) {
      if (i > 0 && i % 2 == 0) codes.push_back(4);
      codes.push_back(0);
    }
    codes.push_back(5);
    std::string data;
    unsigned bits = 0, count = 0;
    for (int code : codes) {
      bits |= static_cast<unsigned>(code) << count;
      count += 3;
      while (count >= 8) {
        data += static_cast<char>(bits & 0xff);
        bits >>= 8;
        count -= 8;
      }
    }
    if (count > 0) data += static_cast<char>(bits & 0xff);
    for (std::size_t at = 0; at < data.size(); at += 255) {
      const std::string block = data.substr(at, 255);
      out += static_cast<char>(block.size());
      out += block;
    }
    out += '\0';
  }
  out += ';';
  return out;
}

// A BMP of 16384 × 16384 in 1,080 bytes: an 8-bit palette and run-length data that ends at once.
inline std::string BmpBomb() {
  std::string out = "BM";
  Le32(out, 1080);
  Le32(out, 0);
  Le32(out, 14 + 40 + 1024);
  Le32(out, 40);
  Le32(out, 16384);
  Le32(out, 16384);
  Le16(out, 1);
  Le16(out, 8);
  Le32(out, 1);  // run-length coded
  Le32(out, 2);
  Le32(out, 2835);
  Le32(out, 2835);
  Le32(out, 256);
  Le32(out, 0);
  out += std::string(1024, '\0');
  out += std::string("\x00\x01", 2);  // end of the bitmap
  return out;
}

inline std::string Svg(int width, int height) {
  const std::string w = std::to_string(width), h = std::to_string(height);
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h + "\"><rect width=\"" +
         w + "\" height=\"" + h + "\" fill=\"red\"/></svg>";
}

inline std::string Qoi(std::uint32_t width, std::uint32_t height) {
  std::string out = "qoif";
  Be32(out, width);
  Be32(out, height);
  out += '\x04';
  out += '\0';
  out += std::string("\0\0\0\0\0\0\0\x01", 8);
  return out;
}

// A run-length TGA of 20000 × 20000: no magic number at all.
inline std::string Tga() {
  std::string out(2, '\0');
  out += '\x0a';
  out += std::string(9, '\0');
  Le16(out, 20000);
  Le16(out, 20000);
  out += '\x20';
  out += '\0';
  return out;
}

// The frame header of a baseline JPEG (the start of an image, its size, the end).
inline std::string JpegHeader(unsigned width, unsigned height) {
  std::string out("\xff\xd8\xff\xc0\x00\x11\x08", 7);
  Be16(out, height);
  Be16(out, width);
  out += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xff\xd9", 12);
  return out;
}

// The signature and header chunk of a PNG of that size.
inline std::string PngHeader(std::uint32_t width, std::uint32_t height) {
  std::string out("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  Be32(out, width);
  Be32(out, height);
  out += std::string("\x08\x06\0\0\0\0\0\0\0", 9);
  return out;
}

// A lossless WebP's header of that size (at most 16384 × 16384).
inline std::string WebpHeader(unsigned width, unsigned height) {
  std::string out = "RIFF";
  Le32(out, 4 + 8 + 6);
  out += "WEBPVP8L";
  Le32(out, 5);
  out += '\x2f';
  Le32(out, (width - 1) | ((height - 1) << 14));
  out += std::string(1, '\0');
  return out;
}

// A good 3 × 2 lossless WebP, every pixel 10, 20, 30.
inline std::string Webp3x2() {
  return std::string(
      "\x52\x49\x46\x46\x1e\x00\x00\x00\x57\x45\x42\x50\x56\x50\x38\x4c\x11\x00\x00\x00\x2f\x02\x40\x00"
      "\x00\x07\x50\x8a\x2a\xd4\xa3\xff\x81\x88\xe8\x7f\x00\x00",
      38);
}

// A picture of one colour encoded by SDL_image ("png" or "jpg").
inline std::string Encoded(const std::string& format, int width, int height, Uint8 r = 10, Uint8 g = 20,
                           Uint8 b = 30) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
  std::vector<char> buffer(1 << 20);
  SDL_RWops* rw = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
  if (format == "png") IMG_SavePNG_RW(s, rw, 0);
  else IMG_SaveJPG_RW(s, rw, 0, 95);
  const auto size = SDL_RWtell(rw);
  SDL_RWclose(rw);
  SDL_FreeSurface(s);
  return std::string(buffer.data(), size > 0 ? static_cast<std::size_t>(size) : 0);
}

}  // namespace testing_support
