// ImageDecoder on formats and on hostile input.
#include <gtest/gtest.h>

#include <string>

#include "platform/net/ImageDecoder.h"

namespace {

std::vector<std::uint8_t> Bytes(const std::string& s) {
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

TEST(ImageDecoderTest, DecodesToRgbaTopRowFirst) {
  // Binary PNM, 1x2 RGB: red above green; alpha is filled in as opaque.
  auto data = Bytes(std::string("P6\n1 2\n255\n") + std::string("\xff\x00\x00\x00\xff\x00", 6));
  vt::RgbaImage image;
  ASSERT_TRUE(vt::ImageDecoder::DecodeRgba(data.data(), data.size(), image));
  EXPECT_EQ(image.width, 1);
  EXPECT_EQ(image.height, 2);
  // A flipped image would start 0, 255, 0 here, and swapped red and blue channels would start 0,
  // 0, 255.
  EXPECT_EQ(image.pixels, (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 255, 0, 255}));
}

TEST(ImageDecoderTest, RefusesBadOrOversizedData) {
  const std::string cases[] = {
      "", "plain text, not a picture",
      std::string("\x89PNG\r\n\x1a\n\x00\x00", 10),  // truncated PNG
      "P6\n100000 100000\n255\n",                    // announces 10^10 pixels
  };
  for (const std::string& c : cases) {
    SCOPED_TRACE(c.substr(0, 20));
    auto data = Bytes(c);
    vt::RgbaImage image;
    image.width = 5;  // must be reset on failure
    std::string error;
    EXPECT_FALSE(vt::ImageDecoder::DecodeRgba(data.data(), data.size(), image, &error));
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(image.width, 0);
    EXPECT_FALSE(error.empty());
  }
}

// A PNG's first bytes: signature, IHDR length and type, then width and height.
std::vector<std::uint8_t> PngHeader(std::uint32_t w, std::uint32_t h) {
  // The explicit 16 keeps the zero bytes of the length field; built from the bare literal, the
  // string would end at the first of them.
  std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  // Most significant byte first, as PNG stores integers: 65 becomes 00 00 00 41 in hex.
  for (std::uint32_t v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xff);
  s += std::string("\x08\x06\0\0\0", 5);  // 8-bit RGBA, then the chunk's CRC would follow
  return Bytes(s);
}

// The inputs that pass are headers alone, 29 bytes with no pixel data, so CheckPng has to reach
// its verdict without decoding. The caps are 1024 bytes and 64 pixels a side, and 64 itself is
// still allowed.
TEST(ImageDecoderTest, CheckPngJudgesSignatureBytesAndSizeBeforeDecoding) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> data;
    bool ok;
  };
  // Its 16x16 header would pass, so only the length, one byte over the 1024 cap, can cause the
  // refusal.
  std::vector<std::uint8_t> bigBody = PngHeader(16, 16);
  bigBody.resize(1025, 0);
  std::vector<std::uint8_t> truncated = PngHeader(4, 4);
  // Twenty bytes end right after the width (bytes 16 to 19), so the height is missing.
  truncated.resize(20);
  const Case cases[] = {
      {"smallest", PngHeader(1, 1), true},
      {"at the cap", PngHeader(64, 64), true},
      {"too wide", PngHeader(65, 1), false},
      {"too tall", PngHeader(1, 65), false},
      {"huge", PngHeader(0xffffffffu, 0xffffffffu), false},
      {"zero width", PngHeader(0, 4), false},
      {"body over the byte cap", bigBody, false},
      {"truncated header", truncated, false},
      {"PNM", Bytes("P6\n1 1\n255\n\xff\0\0"), false},
      {"JPEG",
       Bytes(std::string("\xff\xd8\xff\xe0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0"
                         "\0\0\0\0\0\0",
                         26)),
       false},
      {"GIF", Bytes("GIF89a\x01\0\x01\0\0\0\0;\0\0\0\0\0\0\0\0\0\0\0\0"), false},
      {"empty", {}, false},
  };
  for (const Case& c : cases) {
    int w = -1, h = -1;
    std::string error;
    EXPECT_EQ(vt::ImageDecoder::CheckPng(c.data.data(), c.data.size(), 1024, 64, &w, &h, &error),
              c.ok)
        << c.name << ": " << error;
    // DecodePng must refuse, under the same caps, whatever CheckPng refuses. The accepted headers
    // are left out because without pixel data they could not be decoded anyway.
    if (!c.ok) {
      EXPECT_FALSE(error.empty()) << c.name;
      vt::RgbaImage image;
      EXPECT_FALSE(vt::ImageDecoder::DecodePng(c.data.data(), c.data.size(), 1024, 64, image));
    }
  }
}

}  // namespace
