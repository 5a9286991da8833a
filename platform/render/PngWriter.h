// PngWriter: writes RGBA pixels (top row first) to a PNG file through stb_image_write.
// Needs: stb.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vt {

class PngWriter {
 public:
  // False (and a reason) when the file cannot be written.
  static bool Write(const std::string& path, int width, int height,
                    const std::vector<std::uint8_t>& rgba, std::string* error = nullptr);
};

}  // namespace vt
