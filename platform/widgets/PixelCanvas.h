// PixelCanvas: a small software painter for the procedural sprites. Shapes are signed distance
// functions (pixels, negative inside) painted with one pixel of anti-aliasing, composited
// "over" in premultiplied floating point, then converted to a straight-alpha Sprite. Pixel
// coordinates: x right, y down, origin at the top-left corner, pixel centres at +0.5.
// Needs: Sprite, FontLibrary (text).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/widgets/Sprite.h"

namespace vt {

class PixelCanvas {
 public:
  using Shape = std::function<float(Vec2)>;
  using Paint = std::function<Color(Vec2)>;

  PixelCanvas(int width, int height);
  int width() const { return w_; }
  int height() const { return h_; }

  void Fill(const Shape& shape, const Paint& paint);
  void Fill(const Shape& shape, const Color& c);
  // Soft light outside (and under) a shape, falling off over `radius` pixels.
  void Glow(const Shape& shape, const Color& c, float radius);
  // Text centred on `centre` (capital height centred vertically).
  void Text(const std::string& utf8, int pixelSize, bool bold, Vec2 centre, const Color& c);
  SpritePtr ToSprite(const std::string& name, Vec4 border = Vec4(0.f)) const;

  // Shapes.
  static float Circle(Vec2 p, Vec2 c, float r);
  static float Box(Vec2 p, Vec2 c, Vec2 half, float radius);
  static float Segment(Vec2 p, Vec2 a, Vec2 b, float halfWidth);
  static float Polygon(Vec2 p, const std::vector<Vec2>& pts);
  static std::vector<Vec2> StarPoints(Vec2 c, float rOuter, float rInner, int points = 5);
  // Heart centred on `c`, `size` pixels across.
  static float Heart(Vec2 p, Vec2 c, float size);

 private:
  void Blend(int x, int y, float r, float g, float b, float a);
  int w_, h_;
  std::vector<float> px_;  // premultiplied RGBA
};

// Colour helpers for generators.
Color Hsv(float h, float s, float v, float a = 1.f);
Color Mix(const Color& a, const Color& b, float t);

}  // namespace vt
