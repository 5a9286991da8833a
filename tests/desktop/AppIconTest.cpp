// The icon is drawn for each size rather than scaled: a rounded tile (transparent corners), the
// tube's rings in the middle, and the same design at every size.
#include <gtest/gtest.h>

#include "art/AppIcon.h"

using namespace vt;

TEST(AppIconTest, EverySizeIsARoundedTileWithTheTubeInTheMiddle) {
  for (int size : {16, 32, 48, 64, 128, 256, 512}) {
    SCOPED_TRACE(size);
    SpritePtr icon = AppIcon::Draw(size);
    ASSERT_EQ(icon->width, size);
    ASSERT_EQ(icon->height, size);
    ASSERT_EQ(icon->pixels.size(), static_cast<std::size_t>(size) * size * 4);
    EXPECT_EQ(icon->At(0, 0)[3], 0) << "the corners are cut round";
    EXPECT_EQ(icon->At(size - 1, size - 1)[3], 0);
    EXPECT_EQ(icon->At(size / 2, size / 2)[3], 255) << "the tile is opaque";
    EXPECT_EQ(icon->At(size / 2, size * 16 / 256)[3], 255) << "up to near its edge";
    // The nearest ring is cyan: blue and green well above red on the ring's left side.
    const std::uint8_t* ring = icon->At(size * 28 / 256, size / 2);
    EXPECT_GT(ring[2], ring[0] + 60);
  }
}
