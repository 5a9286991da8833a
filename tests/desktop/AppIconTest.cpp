// The icon is drawn for each size rather than scaled: a rounded tile (transparent corners), the
// tube's rings in the middle, and the same design at every size.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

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

// The small sizes are the ones a menu or a task bar shows. At 16 px the glow of six rings once
// turned the whole tile cyan, with no dark tube, no car and hardly a row left to see.
TEST(AppIconTest, TheSmallSizesStillShowTheDarkTubeTheRowAndTheCar) {
  for (int size : {16, 22, 24, 32, 48}) {
    SCOPED_TRACE(size);
    SpritePtr icon = AppIcon::Draw(size);
    int opaque = 0, dark = 0, yellow = 0, red = 0, green = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const std::uint8_t* p = icon->At(x, y);
        if (p[3] < 255) continue;
        ++opaque;
        const int r = p[0], g = p[1], b = p[2];
        if (std::max({r, g, b}) < 90) ++dark;
        if (r > 170 && g > 150 && b < 130) ++yellow;
        if (r > 170 && g < 110 && b < 130) ++red;
        if (g > 170 && r < 150 && b < 190) ++green;
      }
    EXPECT_GE(dark * 6, opaque) << "the tube's dark inside shows";
    EXPECT_GE(yellow, 1) << "the car";
    EXPECT_GE(red, 1) << "the obstacle";
    EXPECT_GE(green, 2) << "the balls";
  }
}

// A launcher cuts the maskable icon to its own shape, keeping at least the circle in the middle
// 80 %: the background reaches every corner, and the tube's rings sit well inside that circle.
TEST(AppIconTest, TheMaskableIconIsOpaqueToTheCornersWithTheDrawingInsideTheSafeCircle) {
  for (int size : {192, 512}) {
    SCOPED_TRACE(size);
    SpritePtr icon = AppIcon::DrawMaskable(size);
    ASSERT_EQ(icon->width, size);
    for (auto [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}})
      EXPECT_EQ(icon->At(x, y)[3], 255) << "corner " << x << "," << y;
    // The nearest ring, shrunk into the safe circle (0.31 of the size from the middle): cyan at
    // 28/256 of the drawing's width from its left edge, the drawing 80 % wide and centred.
    const int ringX = static_cast<int>(size * (0.1 + 0.8 * 28.0 / 256.0));
    const std::uint8_t* ring = icon->At(ringX, size / 2);
    EXPECT_GT(ring[2], ring[0] + 60);
    // And nothing bright in the outer band that a round mask cuts away: it is background.
    const std::uint8_t* edge = icon->At(size / 2, 2);
    EXPECT_LT(edge[0] + edge[1] + edge[2], 3 * 90);
  }
}
