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

// Returning false lets a caller set the reason and leave in a single return statement; a null
// error just drops the text.
bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

const std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

bool IsPng(const std::uint8_t* data, std::size_t size) {
  // The size test comes first, so data shorter than eight bytes never reaches memcmp.
  return size >= sizeof kPngSignature &&
         std::memcmp(data, kPngSignature, sizeof kPngSignature) == 0;
}

// Reads four bytes, highest first, so 00 00 01 00 gives 256. The caller must have checked that
// four bytes are there. Each byte is widened before its shift because a plain int would overflow
// for a top byte of 0x80 or more.
std::uint32_t Be32(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
         std::uint32_t(p[3]);
}

}  // namespace

bool ImageDecoder::DecodeRgba(const std::uint8_t* data, std::size_t size, RgbaImage& out,
                              std::string* error) {
  // Cleared before the first check, so a failing return leaves an empty image rather than the
  // caller's previous picture.
  out = RgbaImage{};
  if (!data || size == 0) return Fail(error, "no image data");
  if (size > static_cast<std::size_t>(INT_MAX)) return Fail(error, "image data too large");
  // The image library trusts a PNG's chunk lengths (an empty first IDAT hands it a null buffer,
  // a length past the body makes it reserve that much), so the chunk structure is judged first.
  if (IsPng(data, size) && !CheckPngChunks(data, size, error)) return false;
  int len = static_cast<int>(size);
  int w = 0, h = 0, channels = 0;
  // Reads only the image's header, which lets the size limits below apply before stb_image
  // allocates the pixels.
  if (!stbi_info_from_memory(data, len, &w, &h, &channels))
    return Fail(error, std::string("not a readable image: ") + stbi_failure_reason());
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
    return Fail(error,
                "image size " + std::to_string(w) + "x" + std::to_string(h) + " out of range");
  // The final 4 asks for RGBA output whatever the data holds; channels receives the source's own
  // count and is not used. At the 8192 x 8192 limit this is 268,435,456 bytes.
  unsigned char* pixels = stbi_load_from_memory(data, len, &w, &h, &channels, 4);
  if (!pixels) return Fail(error, std::string("cannot decode image: ") + stbi_failure_reason());
  out.width = w;
  out.height = h;
  out.pixels.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
  stbi_image_free(pixels);
  return true;
}

// Hops from chunk to chunk by their length fields, reading the contents of the header only. CRCs
// are not compared and chunks of other types are stepped over.
bool ImageDecoder::CheckPngChunks(const std::uint8_t* data, std::size_t size, std::string* error) {
  if (!data || !IsPng(data, size)) return Fail(error, "not a PNG file");
  // A chunk: length (at most 2^31 - 1), type, data, CRC. The first is IHDR, of 13 bytes.
  constexpr std::size_t kChunkOverhead = 12;
  std::size_t at = sizeof kPngSignature;
  std::uint64_t idatBytes = 0;
  std::uint64_t idatLimit = 0;
  bool first = true;
  while (true) {
    // at never passes size, because each length was checked before at moved on, so this
    // subtraction cannot wrap.
    if (size - at < kChunkOverhead) return Fail(error, "PNG ends before its end chunk");
    std::uint32_t length = Be32(data + at);
    const std::uint8_t* type = data + at + 4;
    // Comparing with the bytes left, instead of adding length to at, keeps a huge length from
    // overflowing the sum.
    if (length > 0x7fffffffu || length > size - at - kChunkOverhead)
      return Fail(error, "PNG chunk of " + std::to_string(length) + " bytes runs past the file");
    const std::uint8_t* body = data + at + 8;
    if (first) {
      // Requiring 13 bytes here is what makes the reads up to body[9] below stay inside the chunk.
      if (length != 13 || std::memcmp(type, "IHDR", 4) != 0)
        return Fail(error, "not a PNG file (no image header)");
      std::uint64_t w = Be32(body), h = Be32(body + 4);
      unsigned depth = body[8], colour = body[9];
      unsigned samples = colour == 0   ? 1
                         : colour == 2 ? 3
                         : colour == 3 ? 1
                         : colour == 4 ? 2
                         : colour == 6 ? 4
                                       : 0;
      // Only a coarse range: a depth of 3 passes here and is left for the decoder to judge.
      if (samples == 0 || depth == 0 || depth > 16)
        return Fail(error, "PNG header has an unknown pixel format");
      if (w == 0 || h == 0 || w > std::uint64_t(kMaxSide) || h > std::uint64_t(kMaxSide))
        return Fail(error,
                    "image size " + std::to_string(w) + "x" + std::to_string(h) + " out of range");
      // The compressed pixels can't honestly be much larger than the filtered rows they hold:
      // deflate at worst stores blocks or spends 9 bits a byte; interlacing adds a filter byte
      // per row of each of its seven passes.
      std::uint64_t rowBytes = (w * samples * depth + 7) / 8;
      // For 100x50 RGB at 8 bits, rowBytes is 300, raw is 50 * 301 + 7 * 58 = 15456, and the limit
      // becomes 15456 + 1932 + 4096 = 21484 bytes.
      std::uint64_t raw = h * (rowBytes + 1) + 7 * (h + 8);
      idatLimit = raw + raw / 8 + 4096;
      first = false;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      if (length == 0) return Fail(error, "PNG has an empty image data chunk");
      idatBytes += length;
      // Tested after each chunk, so the walk stops at the first one that takes the running total
      // over the limit.
      if (idatBytes > idatLimit)
        return Fail(error, "PNG image data of over " + std::to_string(idatBytes) +
                               " bytes is more than its size can hold");
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      if (idatBytes == 0) return Fail(error, "PNG has no image data");
      // The end chunk finishes the walk; bytes after it are not looked at.
      return true;
    }
    at += kChunkOverhead + length;
  }
}

bool ImageDecoder::CheckPng(const std::uint8_t* data, std::size_t size, std::size_t maxBytes,
                            int maxSide, int* width, int* height, std::string* error) {
  // Signature, then the IHDR chunk: length 13, type, width and height (big-endian).
  constexpr std::size_t kHeader = 8 + 4 + 4 + 4 + 4;
  if (!data || size == 0) return Fail(error, "no image data");
  if (size > maxBytes)
    return Fail(error, "image data of " + std::to_string(size) + " bytes is over the limit of " +
                           std::to_string(maxBytes));
  if (size < kHeader || !IsPng(data, size)) return Fail(error, "not a PNG file");
  if (Be32(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0)
    return Fail(error, "not a PNG file (no image header)");
  std::uint32_t w = Be32(data + 16), h = Be32(data + 20);
  // Compared as unsigned, so a header value above the int range is refused before the casts below.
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
  // Applies the caller's limits first; DecodeRgba then adds its own kMaxSide, so a larger maxSide
  // does not raise that bound.
  if (!CheckPng(data, size, maxBytes, maxSide, &w, &h, error)) return false;
  if (size > static_cast<std::size_t>(INT_MAX)) return Fail(error, "image data too large");
  // The signature makes the decoder take the data as PNG; what it decodes must still be what
  // the header announced.
  if (!DecodeRgba(data, size, out, error)) return false;
  if (out.width != w || out.height != h) {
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
    // Checked after each block, so reading stops at most one block past the limit.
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
