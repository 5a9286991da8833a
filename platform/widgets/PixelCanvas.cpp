/*
 * Paints shapes and text into a float buffer and converts the result to an 8-bit sprite. Fill()
 * and Glow() evaluate a distance function at each pixel centre and Text() reads glyph coverage;
 * all of them turn this into an alpha and composite through Blend(), so later calls lie over
 * earlier ones. ToSprite() only reads the buffer, so painting can go on after it.
 */
#include "platform/widgets/PixelCanvas.h"

#include <algorithm>
#include <cmath>

#include "platform/widgets/FontLibrary.h"

namespace vt {

Color Hsv(float h, float s, float v, float a) {
  // Hue wraps in whole turns: 1.25 and -0.75 both become 0.25. A tiny negative hue can round to
  // exactly 1, which gives sector 6; the % 6 below folds it back to red.
  h = h - std::floor(h);
  float i = std::floor(h * 6.f);
  float f = h * 6.f - i;
  float p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
  switch (static_cast<int>(i) % 6) {
    case 0:
      return Color(v, t, p, a);
    case 1:
      return Color(q, v, p, a);
    case 2:
      return Color(p, v, t, a);
    case 3:
      return Color(p, q, v, a);
    case 4:
      return Color(t, p, v, a);
    default:
      return Color(v, p, q, a);
  }
}

Color Mix(const Color& a, const Color& b, float t) {
  t = Mathf::Clamp01(t);
  return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
               a.a + (b.a - a.a) * t);
}

PixelCanvas::PixelCanvas(int width, int height)
    : w_(std::max(1, width)),
      h_(std::max(1, height)),
      px_(static_cast<std::size_t>(w_) * h_ * 4, 0.f) {}

// Takes a straight colour and multiplies it by `a` here. There is no bounds check, so callers must
// keep x and y inside the canvas.
void PixelCanvas::Blend(int x, int y, float r, float g, float b, float a) {
  float* d = &px_[(static_cast<std::size_t>(y) * w_ + x) * 4];
  float k = 1.f - a;
  d[0] = r * a + d[0] * k;
  d[1] = g * a + d[1] * k;
  d[2] = b * a + d[2] * k;
  d[3] = a + d[3] * k;
}

void PixelCanvas::Fill(const Shape& shape, const Paint& paint) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      Vec2 p(x + 0.5f, y + 0.5f);
      // A pixel centre on the edge gets 0.5, one half a pixel inside gets 1 and one half a pixel
      // outside gets 0.
      float cover = Mathf::Clamp01(0.5f - shape(p));
      if (cover <= 0.f) continue;
      Color c = paint(p);
      Blend(x, y, c.r, c.g, c.b, c.a * cover);
    }
}

void PixelCanvas::Fill(const Shape& shape, const Color& c) {
  Fill(shape, [c](Vec2) { return c; });
}

void PixelCanvas::Glow(const Shape& shape, const Color& c, float radius) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      float d = shape(Vec2(x + 0.5f, y + 0.5f));
      // The light falls to about 0.14 at a distance of `radius`, and the cut-off below ends it
      // near 1.7 times `radius`.
      float a = d <= 0.f ? 1.f : std::exp(-(d * d) / (radius * radius * 0.5f));
      if (a < 0.003f) continue;
      Blend(x, y, c.r, c.g, c.b, c.a * a);
    }
}

void PixelCanvas::Text(const std::string& utf8, int pixelSize, bool bold, Vec2 centre,
                       const Color& c) {
  SpritePtr t = FontLibrary::Rasterize(utf8, pixelSize, bold);
  // Rasterize() returns a 1 x 1 sprite for empty text or a failure, so that width means there is
  // nothing to draw.
  if (!t || t->width <= 1) return;
  FontMetrics m = FontLibrary::Metrics(pixelSize, bold);
  // Centre on the capital height rather than the full box so single letters sit in the middle.
  float capTop = m.ascent - pixelSize * 0.73f;
  float visibleH = pixelSize * 0.73f;
  int x0 = static_cast<int>(std::lround(centre.x - t->width * 0.5f));
  // For size 200, ascent 186 and centre.y 150, capTop is 40 and y0 is 37, so capitals span 77 to
  // 223, centred on 150.
  int y0 = static_cast<int>(std::lround(centre.y - visibleH * 0.5f - capTop));
  for (int y = 0; y < t->height; ++y)
    for (int x = 0; x < t->width; ++x) {
      int dx = x0 + x, dy = y0 + y;
      if (dx < 0 || dy < 0 || dx >= w_ || dy >= h_) continue;
      float a = t->At(x, y)[3] / 255.f;
      if (a <= 0.f) continue;
      Blend(dx, dy, c.r, c.g, c.b, c.a * a);
    }
}

SpritePtr PixelCanvas::ToSprite(const std::string& name, Vec4 border) const {
  auto s = Sprite::Create(name, w_, h_);
  s->border = border;
  for (std::size_t i = 0; i < static_cast<std::size_t>(w_) * h_; ++i) {
    const float* p = &px_[i * 4];
    float a = Mathf::Clamp01(p[3]);
    std::uint8_t* d = &s->pixels[i * 4];
    // Clear pixels are written as zeros, which also avoids dividing by zero alpha below.
    if (a <= 0.f) {
      d[0] = d[1] = d[2] = d[3] = 0;
      continue;
    }
    // Dividing by alpha undoes the premultiplication: 0.25 stored at alpha 0.5 comes back as 0.5
    // and is written as 128.
    for (int k = 0; k < 3; ++k)
      d[k] = static_cast<std::uint8_t>(std::lround(Mathf::Clamp01(p[k] / a) * 255.f));
    d[3] = static_cast<std::uint8_t>(std::lround(a * 255.f));
  }
  return s;
}

float PixelCanvas::Circle(Vec2 p, Vec2 c, float r) { return glm::length(p - c) - r; }

float PixelCanvas::Box(Vec2 p, Vec2 c, Vec2 half, float radius) {
  // `q` is measured from a box shrunk by `radius`, which rounds the corners. At the centre of a
  // box with half size (10, 5) and radius 2, q is (-8, -3) and the result is -3 - 2 = -5.
  Vec2 q = glm::abs(p - c) - half + Vec2(radius);
  return glm::length(glm::max(q, Vec2(0.f))) + std::min(std::max(q.x, q.y), 0.f) - radius;
}

float PixelCanvas::Segment(Vec2 p, Vec2 a, Vec2 b, float halfWidth) {
  Vec2 pa = p - a, ba = b - a;
  // The lower bound on the divisor lets a segment with a == b work as a dot of radius halfWidth.
  float h = Mathf::Clamp01(glm::dot(pa, ba) / std::max(glm::dot(ba, ba), 1e-6f));
  return glm::length(pa - ba * h) - halfWidth;
}

float PixelCanvas::Polygon(Vec2 p, const std::vector<Vec2>& v) {
  // Fewer than three points count as far outside everywhere, so Fill() paints nothing.
  if (v.size() < 3) return 1e9f;
  float d = glm::dot(p - v[0], p - v[0]);
  float s = 1.f;
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    Vec2 e = v[j] - v[i];
    Vec2 w = p - v[i];
    Vec2 b = w - e * Mathf::Clamp01(glm::dot(w, e) / glm::dot(e, e));
    d = std::min(d, glm::dot(b, b));
    bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    // The sign flips at each edge crossed by a ray from p, so an odd number means inside. Either
    // winding order works.
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

std::vector<Vec2> PixelCanvas::StarPoints(Vec2 c, float rOuter, float rInner, int points) {
  std::vector<Vec2> pts;
  for (int i = 0; i < points * 2; ++i) {
    // Starting at -PI/2 puts the first outer point at the top, because y runs down. Five points
    // give ten vertices, 36 degrees apart.
    float ang = -Mathf::PI / 2.f + i * Mathf::PI / points;
    float r = (i % 2 == 0) ? rOuter : rInner;
    pts.emplace_back(c.x + std::cos(ang) * r, c.y + std::sin(ang) * r);
  }
  return pts;
}

float PixelCanvas::Heart(Vec2 p, Vec2 c, float size) {
  // Classic heart distance in a unit frame (tip at 0, lobes near y = 1), y up.
  float k = size / 1.15f;
  // Flips y for the y-down canvas and puts `c` at height 0.55 in the unit frame, about halfway up
  // the heart.
  Vec2 q((p.x - c.x) / k, -(p.y - c.y) / k + 0.55f);
  q.x = std::abs(q.x);
  auto dot2 = [](Vec2 v) { return glm::dot(v, v); };
  float d;
  if (q.y + q.x > 1.f)
    d = std::sqrt(dot2(q - Vec2(0.25f, 0.75f))) - std::sqrt(2.f) / 4.f;
  else
    d = std::sqrt(std::min(dot2(q - Vec2(0.f, 1.f)),
                           dot2(q - 0.5f * std::max(q.x + q.y, 0.f) * Vec2(1.f)))) *
        (q.x - q.y > 0.f ? 1.f : -1.f);
  // The distance was found in the unit frame; scaling by k returns it to pixels, which the
  // one-pixel edge in Fill() relies on.
  return d * k;
}

}  // namespace vt
