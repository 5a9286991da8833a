/*
 * Keeps a list of live canvases and converts between canvas units and screen pixels. Constructors
 * append and destructors remove, so the list stays in creation order. Both point conversions and
 * the matrix go through scaleFactor() and size(), which read the current screen size on each call.
 */
#include "platform/widgets/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/widgets/UiScreen.h"

namespace vt {

namespace {
std::vector<Canvas*>& Registry() {
  static std::vector<Canvas*> r;
  return r;
}
}  // namespace

Canvas::Canvas() { Registry().push_back(this); }

Canvas::~Canvas() {
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

const std::vector<Canvas*>& Canvas::All() { return Registry(); }

float Canvas::scaleFactor() const {
  if (!scaleWithScreenSize) return 1.f;
  float sw = static_cast<float>(UiScreen::width()), sh = static_cast<float>(UiScreen::height());
  float rw = std::max(referenceResolution.x, 1.f), rh = std::max(referenceResolution.y, 1.f);
  float m = Mathf::Clamp01(matchWidthOrHeight);
  // With a 1080 x 1920 reference on a 2160 x 1920 screen, logW is 1 and logH is 0, so a match of
  // 0.5 gives 2^0.5, about 1.41.
  float logW = std::log2(sw / rw), logH = std::log2(sh / rh);
  return std::exp2(logW + (logH - logW) * m);
}

Vec2 Canvas::size() const {
  float s = scaleFactor();
  return Vec2(static_cast<float>(UiScreen::width()) / s,
              static_cast<float>(UiScreen::height()) / s);
}

Vec2 Canvas::CanvasToScreen(Vec2 p) const { return (p + size() * 0.5f) * scaleFactor(); }

Vec2 Canvas::ScreenToCanvas(Vec2 px) const { return px / scaleFactor() - size() * 0.5f; }

Mat4 Canvas::canvasToScreenMatrix() const {
  float s = scaleFactor();
  return glm::scale(Mat4(1.f), Vec3(s, s, 1.f)) *
         glm::translate(Mat4(1.f), Vec3(size() * 0.5f, 0.f));
}

}  // namespace vt
