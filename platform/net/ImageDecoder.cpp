// The one translation unit that compiles stb_image's implementation.
#define STB_IMAGE_IMPLEMENTATION
#include "platform/net/ImageDecoder.h"

#include <stb_image.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vt {

namespace {

// Returns false so that a caller can store the reason and leave in one statement; a null `error`
// just drops the reason.
bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

}  // namespace

bool ImageDecoder::DecodeRgba(const std::uint8_t* data, std::size_t size, RgbaImage& out,
                              std::string* error) {
  // Cleared before any check, so a failed call leaves an empty image, not the previous picture.
  // `data` must not point into `out.pixels`, which this releases.
  out = RgbaImage{};
  if (!data || size == 0) return Fail(error, "no image data");
  // stb_image takes the length as an int, so a larger size must be refused before the cast below.
  if (size > static_cast<std::size_t>(INT_MAX)) return Fail(error, "image data too large");
  int len = static_cast<int>(size);
  int w = 0, h = 0, channels = 0;
  // Reads only the header, so the size can be judged before the decoder allocates pixels.
  if (!stbi_info_from_memory(data, len, &w, &h, &channels))
    return Fail(error, std::string("not a readable image: ") + stbi_failure_reason());
  // At the limit, 8192 x 8192 x 4 is 268435456 bytes, which still fits an int.
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
    return Fail(error,
                "image size " + std::to_string(w) + "x" + std::to_string(h) + " out of range");
  // The final 4 forces four channels whatever the source has; `channels` receives the source's own
  // count and goes unused.
  unsigned char* pixels = stbi_load_from_memory(data, len, &w, &h, &channels, 4);
  if (!pixels) return Fail(error, std::string("cannot decode image: ") + stbi_failure_reason());
  out.width = w;
  out.height = h;
  out.pixels.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
  stbi_image_free(pixels);
  return true;
}

bool ImageDecoder::CheckPng(const std::uint8_t* data, std::size_t size, std::size_t maxBytes,
                            int maxSide, int* width, int* height, std::string* error) {
  static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // Signature, then the IHDR chunk: length 13, type, width and height (big-endian).
  constexpr std::size_t kHeader = 8 + 4 + 4 + 4 + 4;
  if (!data || size == 0) return Fail(error, "no image data");
  if (size > maxBytes)
    return Fail(error, "image data of " + std::to_string(size) + " bytes is over the limit of " +
                           std::to_string(maxBytes));
  // The length test must come first: it guarantees the 24 bytes that the reads below touch, the
  // last being be32(20) on bytes 20 to 23.
  if (size < kHeader || std::memcmp(data, kSignature, sizeof kSignature) != 0)
    return Fail(error, "not a PNG file");
  auto be32 = [&](std::size_t at) {
    // Each byte is widened before its shift, since a plain byte would promote to signed int. Bytes
    // 00 00 04 00 give 1024.
    return (std::uint32_t(data[at]) << 24) | (std::uint32_t(data[at + 1]) << 16) |
           (std::uint32_t(data[at + 2]) << 8) | std::uint32_t(data[at + 3]);
  };
  if (be32(8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0)
    return Fail(error, "not a PNG file (no image header)");
  std::uint32_t w = be32(16), h = be32(20);
  // Compared unsigned, so a width of 0xFFFFFFFF is refused here instead of becoming -1 in the int
  // cast below.
  if (w == 0 || h == 0 || w > std::uint32_t(maxSide) || h > std::uint32_t(maxSide))
    return Fail(error, "PNG size " + std::to_string(w) + "x" + std::to_string(h) +
                           " is outside 1.." + std::to_string(maxSide) + " per side");
  if (width) *width = static_cast<int>(w);
  if (height) *height = static_cast<int>(h);
  return true;
}

bool ImageDecoder::DecodePng(const std::uint8_t* data, std::size_t size, std::size_t maxBytes,
                             int maxSide, RgbaImage& out, std::string* error) {
  out = RgbaImage{};
  int w = 0, h = 0;
  if (!CheckPng(data, size, maxBytes, maxSide, &w, &h, error)) return false;
  if (size > static_cast<std::size_t>(INT_MAX)) return Fail(error, "image data too large");
  // The signature makes the decoder take the data as PNG; what it decodes must still be what
  // the header announced.
  if (!DecodeRgba(data, size, out, error)) return false;
  if (out.width != w || out.height != h) {
    // The decode succeeded, so its pixels must be dropped for failure to mean an empty image here
    // too.
    out = RgbaImage{};
    return Fail(error, "PNG decoded to another size than its header says");
  }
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
    // Tested after each chunk, so an endless source stops within 64 KiB past the limit.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
      std::fclose(f);
      return Fail(error, path + " is too large");
    }
  }
  std::fclose(f);
  // An empty file arrives here with size 0 and fails as "no image data".
  return DecodeRgba(bytes.data(), bytes.size(), out, error);
}

}  // namespace vt
