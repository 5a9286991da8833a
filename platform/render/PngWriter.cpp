/*
 * Checks the size of an RGBA buffer and hands it to stb_image_write, turning either failure into a
 * message.
 */
#include "platform/render/PngWriter.h"

// Static linkage keeps this copy of stb_image_write private to the renderer.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace vt {

bool PngWriter::Write(const std::string& path, int width, int height,
                      const std::vector<std::uint8_t>& rgba, std::string* error) {
  // The cast makes the product use size_t, where int could overflow. A longer buffer is accepted
  // and its extra bytes are ignored.
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4) {
    if (error) *error = "no pixels to write";
    return false;
  }
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    if (error) *error = "cannot write \"" + path + "\"";
    return false;
  }
  return true;
}

}  // namespace vt
