// ImageDecoder: turns PNG, JPEG, BMP, TGA, GIF (first frame) or PNM bytes into an RgbaImage.
// Needs: stb_image (its implementation is compiled into vt_stb, ImageDecoder.cpp).
// Pictures come from servers and files we do not control, so sizes are checked before any pixel
// memory is taken. Thread-safe (stb_image keeps no shared state we change).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/net/RgbaImage.h"

namespace vt {

class ImageDecoder {
 public:
  // Pictures wider or taller than this are refused (pixels).
  static constexpr int kMaxSide = 8192;

  // Decodes data into out (replacing it). False with a reason in *error on bad or oversized data.
  static bool DecodeRgba(const std::uint8_t* data, std::size_t size, RgbaImage& out,
                         std::string* error = nullptr);
  // A PNG within limits, judged from its first bytes only: the body is at most maxBytes, starts
  // with the PNG signature and an IHDR chunk whose width and height are 1..maxSide. On success
  // *width and *height hold the header's size. Cheap; decodes nothing.
  static bool CheckPng(const std::uint8_t* data, std::size_t size, std::size_t maxBytes,
                       int maxSide, int* width, int* height, std::string* error = nullptr);
  // Walks every chunk of a PNG: each lies within the body, the first is the header, image data
  // chunks are not empty and together no larger than the header's size can hold, and an end chunk
  // comes after them. DecodeRgba runs this on any PNG before the image library sees it.
  static bool CheckPngChunks(const std::uint8_t* data, std::size_t size,
                             std::string* error = nullptr);
  // CheckPng, then decodes as PNG only (whatever other formats the decoder knows).
  static bool DecodePng(const std::uint8_t* data, std::size_t size, std::size_t maxBytes,
                        int maxSide, RgbaImage& out, std::string* error = nullptr);
  // Same for a file on disk.
  static bool DecodeRgbaFile(const std::string& path, RgbaImage& out, std::string* error = nullptr);
};

}  // namespace vt
