#include "art/AppIcon.h"

#include <algorithm>
#include <cmath>

#include "art/NeonPalette.h"
#include "platform/widgets/PixelCanvas.h"

namespace vt {

namespace {

Color WithA(Color c, float a) {
  c.a = a;
  return c;
}

}  // namespace

SpritePtr AppIcon::Draw(int size) { return Paint(size, false); }

SpritePtr AppIcon::DrawMaskable(int size) { return Paint(size, true); }

SpritePtr AppIcon::Paint(int size, bool fullBleed) {
  size = std::clamp(size, 8, 1024);
  // The design is made on a 256 grid. A launcher crops a full-bleed icon to its own shape (a
  // circle at the smallest) and keeps only the middle 80 % for sure: the tile's background then
  // covers the whole square and the drawing shrinks into that middle.
  const float scale = fullBleed ? 0.8f : 1.f;
  const float s = static_cast<float>(size) / 256.f * scale;
  const float shift = static_cast<float>(size) * (1.f - scale) / 2.f;
  PixelCanvas pc(size, size);
  const Vec2 o(shift, shift);
  const Vec2 centre = o + Vec2(128.f * s, 128.f * s);
  const Vec2 far = o + Vec2(128.f * s, 112.f * s);  // the far end sits a little above the middle
  auto tile = [centre, s, size, fullBleed](Vec2 p) {
    if (fullBleed) {
      const float half = static_cast<float>(size) / 2.f;
      return PixelCanvas::Box(p, Vec2(half, half), Vec2(half, half), 0.f);
    }
    return PixelCanvas::Box(p, centre, Vec2(120.f * s, 120.f * s), 44.f * s);
  };
  pc.Fill(tile, [size](Vec2 p) {
    return Mix(NeonPalette::Navy, NeonPalette::Night,
               std::clamp(p.y / static_cast<float>(size), 0.f, 1.f));
  });

  // At the smallest sizes (menus, task bars) six glowing rings would melt into one cyan blob
  // and hide the dark tile, the row and the car: there the tube has three thin rings without
  // glow, and the row and the car are drawn larger, so the icon still reads as itself.
  const bool small = size <= 24;
  auto glow = [&pc, small](const auto& shape, Color colour, float radius) {
    if (!small) pc.Glow(shape, colour, radius);
  };

  // Rings of the tube, near ones large and cyan, far ones small and magenta.
  const int rings = small ? 3 : 6;
  for (int i = 0; i < rings; ++i) {
    const float t = static_cast<float>(i) / (rings - 1);
    const float r = (100.f - 86.f * std::sqrt(t)) * s;
    const Vec2 c = centre + (far - centre) * t;
    const float width = small ? 0.45f : std::max(0.6f, (5.f - 3.f * t) * s);
    const Color colour = Mix(NeonPalette::Cyan, NeonPalette::Magenta, t);
    auto ring = [c, r, width](Vec2 p) { return std::abs(PixelCanvas::Circle(p, c, r)) - width; };
    glow(ring, WithA(colour, 0.55f), std::max(1.f, 7.f * s));
    pc.Fill(ring, colour);
  }

  // The row coming towards the car: two good balls and a red obstacle between them.
  const float rowY = o.y + (small ? 156.f : 164.f) * s;
  const float ballR = (small ? 22.f : 15.f) * s, blockR = (small ? 22.f : 16.f) * s;
  for (float x : {small ? 76.f : 84.f, small ? 180.f : 172.f}) {
    auto ball = [x, rowY, s, o, ballR](Vec2 p) {
      return PixelCanvas::Circle(p, Vec2(o.x + x * s, rowY), ballR);
    };
    glow(ball, WithA(NeonPalette::Green, 0.7f), std::max(1.f, 8.f * s));
    pc.Fill(ball, NeonPalette::Green);
  }
  auto block = [rowY, s, o, blockR](Vec2 p) {
    return PixelCanvas::Box(p, Vec2(o.x + 128.f * s, rowY), Vec2(blockR, blockR), 4.f * s);
  };
  glow(block, WithA(NeonPalette::Red, 0.7f), std::max(1.f, 8.f * s));
  pc.Fill(block, NeonPalette::Red);

  // The car's nose at the bottom, in yellow: what the player steers.
  const float half = small ? 52.f : 32.f, top = small ? 190.f : 196.f,
              bottom = small ? 232.f : 226.f;
  std::vector<Vec2> nose{o + Vec2(128.f * s, top * s), o + Vec2((128.f + half) * s, bottom * s),
                         o + Vec2((128.f - half) * s, bottom * s)};
  auto car = [nose](Vec2 p) { return PixelCanvas::Polygon(p, nose); };
  glow(car, WithA(NeonPalette::Yellow, 0.6f), std::max(1.f, 6.f * s));
  pc.Fill(car, NeonPalette::Yellow);

  // A thin rim along the tile's edge, at the smallest sizes half a pixel, not a thick frame (a
  // full-bleed icon's edge is the launcher's to cut).
  const float rim = small ? 0.5f : 1.5f;
  if (!fullBleed)
    pc.Fill([tile, rim](Vec2 p) { return std::abs(tile(p) + rim) - rim; },
            WithA(NeonPalette::Cyan, 0.8f));
  return pc.ToSprite("app_icon");
}

}  // namespace vt
