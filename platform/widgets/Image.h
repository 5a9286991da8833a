// Image: a sprite (or a plain colour when it has none) filling the element's rectangle, tinted by
// `color`. Sliced images keep the sprite's nine-slice border at a fixed size so rounded buttons
// and panels stretch cleanly. `fillAmount` (0..1) shows only that fraction of the width, from the
// left or the right, which is how progress bars fill. Needs: Graphic, Sprite.
#pragma once

#include "platform/widgets/Graphic.h"
#include "platform/widgets/Sprite.h"

namespace vt {

class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced };
  enum class FillOrigin { Left, Right };

  SpritePtr sprite;  // nullptr: plain colour
  Type type = Type::Simple;
  float fillAmount = 1.f;  // 0..1, horizontal
  FillOrigin fillOrigin = FillOrigin::Left;
  bool preserveAspect = false;  // Simple: fit the sprite's shape inside the rectangle
  float sliceScale = 1.f;       // canvas units per border pixel of a sliced sprite

  Image() = default;
  explicit Image(SpritePtr s, Color c = Color(1, 1, 1, 1)) : sprite(std::move(s)) { color = c; }

  // Name of the sprite shown ("" without one); what the automation's "sprite" property reports.
  std::string spriteName() const { return sprite ? sprite->name : std::string(); }

  void Paint(UiPaintContext& ctx) const override;
};

}  // namespace vt
