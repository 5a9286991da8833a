// The one translation unit that compiles stb_image's implementation.
#define STB_IMAGE_IMPLEMENTATION
#include "platform/net/ImageDecoder.h"

#include <stb_image.h>

#include <climits>
#include <cstdio>
#include <vector>

namespace vt {

namespace {

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

}  // namespace

bool ImageDecoder::DecodeRgba(const std::uint8_t* data, std::size_t size, RgbaImage& out,
                              std::string* error) {
  out = RgbaImage{};
  if (!data || size == 0) return Fail(error, "no image data");
  if (size > static_cast<std::size_t>(INT_MAX)) return Fail(error, "image data too large");
  int len = static_cast<int>(size);
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(data, len, &w, &h, &channels))
    return Fail(error, std::string("not a readable image: ") + stbi_failure_reason());
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
    return Fail(error,
                "image size " + std::to_string(w) + "x" + std::to_string(h) + " out of range");
  unsigned char* pixels = stbi_load_from_memory(data, len, &w, &h, &channels, 4);
  if (!pixels) return Fail(error, std::string("cannot decode image: ") + stbi_failure_reason());
  out.width = w;
  out.height = h;
  out.pixels.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
  stbi_image_free(pixels);
  return true;
}

bool ImageDecoder::DecodeRgbaFile(const std::string& path, RgbaImage& out, std::string* error) {
  out = RgbaImage{};
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return Fail(error, "cannot open " + path);
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    bytes.insert(bytes.end(), chunk, chunk + n);
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
      std::fclose(f);
      return Fail(error, path + " is too large");
    }
  }
  std::fclose(f);
  return DecodeRgba(bytes.data(), bytes.size(), out, error);
}

}  // namespace vt
