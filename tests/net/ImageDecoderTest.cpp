// ImageDecoder on formats and on hostile input.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

// The fuzzer's find: a 256x256 PNG whose first image data chunk is empty, which the image
// library answered by copying into a null buffer. Kept as a seed of the logo fuzz target.
std::vector<std::uint8_t> EmptyFirstIdatPng() {
  std::ifstream in(VT_NET_SOURCE_DIR "/tests/fuzz/seeds/fuzz_promo_logo/empty_first_idat.png",
                   std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The chunks of a PNG after its signature: offset of each chunk's length field.
std::vector<std::size_t> ChunkOffsets(const std::vector<std::uint8_t>& png) {
  std::vector<std::size_t> at;
  for (std::size_t i = 8; i + 12 <= png.size();) {
    at.push_back(i);
    std::uint32_t len =
        (std::uint32_t(png[i]) << 24) | (png[i + 1] << 16) | (png[i + 2] << 8) | png[i + 3];
    i += 12 + len;
  }
  return at;
}

TEST(ImageDecoderTest, PngChunkStructureIsJudgedBeforeDecoding) {
  const std::vector<std::uint8_t> found = EmptyFirstIdatPng();
  ASSERT_GT(found.size(), 100u) << "seed file missing";
  std::vector<std::size_t> chunks = ChunkOffsets(found);  // IHDR, empty IDAT, IDAT, IEND
  ASSERT_EQ(chunks.size(), 4u);

  std::vector<std::uint8_t> valid = found;  // the same picture without the empty chunk
  valid.erase(valid.begin() + chunks[1], valid.begin() + chunks[2]);
  std::vector<std::uint8_t> hugeLength = valid;  // the data chunk declares 1.5 GB
  const std::uint8_t declared[4] = {0x59, 0x68, 0x2f, 0x00};
  std::copy(declared, declared + 4, hugeLength.begin() + chunks[1]);
  std::vector<std::uint8_t> noEnd = valid;
  noEnd.resize(noEnd.size() - 12);
  // The header says 1x1, the data chunk comes ten times: more than one pixel can take.
  std::vector<std::uint8_t> overflowing(found.begin(), found.begin() + chunks[1]);
  overflowing[16 + 2] = overflowing[16 + 6] = 0;
  overflowing[16 + 3] = overflowing[16 + 7] = 1;
  for (int i = 0; i < 10; ++i)
    overflowing.insert(overflowing.end(), found.begin() + chunks[2], found.begin() + chunks[3]);
  overflowing.insert(overflowing.end(), found.begin() + chunks[3], found.end());
  std::vector<std::uint8_t> noData(found.begin(), found.begin() + chunks[1]);
  noData.insert(noData.end(), found.begin() + chunks[3], found.end());

  struct Case {
    const char* name;
    const std::vector<std::uint8_t>& data;
    bool ok;
  };
  const Case cases[] = {
      {"valid", valid, true},
      {"empty first data chunk", found, false},
      {"length past the body", hugeLength, false},
      {"no end chunk", noEnd, false},
      {"more data than the size holds", overflowing, false},
      {"no data chunk", noData, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_EQ(vt::ImageDecoder::CheckPngChunks(c.data.data(), c.data.size(), &error), c.ok)
        << error;
    vt::RgbaImage image;
    EXPECT_EQ(vt::ImageDecoder::DecodeRgba(c.data.data(), c.data.size(), image, &error), c.ok)
        << error;
    EXPECT_EQ(
        vt::ImageDecoder::DecodePng(c.data.data(), c.data.size(), 1 << 20, 1024, image, &error),
        c.ok);
    if (c.ok) {
      EXPECT_EQ(image.width, 256);
      EXPECT_EQ(image.pixels.size(), 256u * 256u * 4u);
    } else {
      EXPECT_FALSE(error.empty());
      EXPECT_TRUE(image.IsEmpty());
    }
  }
}

}  // namespace
