// Graphic: the base of drawn interface elements (Image, Label): a colour whose alpha fades the
// element, and whether it is a target for pointer hits (a target drawn above a button covers
// it). Needs: UiDrawList to emit quads.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace vt {

struct UiPaintContext;

class Graphic : public Component {
 public:
  Color color{1.f, 1.f, 1.f, 1.f};
  bool raycastTarget = true;

  float alpha() const { return color.a; }
  void SetAlpha(float a) { color.a = a; }
  void SetColor(const Color& c) { color = c; }
  // Keeps the alpha, changes the hue (fades and tints run independently).
  void SetRGB(const Color& c) { color = Color(c.r, c.g, c.b, color.a); }

  // Appends this element's quads; `ctx` carries placement, opacity and clipping.
  virtual void Paint(UiPaintContext& ctx) const = 0;
};

}  // namespace vt
