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

}  // namespace
