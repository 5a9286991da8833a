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
  // Same for a file on disk.
  static bool DecodeRgbaFile(const std::string& path, RgbaImage& out, std::string* error = nullptr);
};

}  // namespace vt
