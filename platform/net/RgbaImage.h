// RgbaImage: a decoded picture, 8-bit RGBA, rows top to bottom, no padding between rows.
// Needs: nothing.
#pragma once

#include <cstdint>
#include <vector>

namespace vt {

struct RgbaImage {
  int width = 0;                     // pixels
  int height = 0;                    // pixels
  std::vector<std::uint8_t> pixels;  // width * height * 4 bytes

  bool IsEmpty() const { return width <= 0 || height <= 0 || pixels.empty(); }
};

}  // namespace vt
