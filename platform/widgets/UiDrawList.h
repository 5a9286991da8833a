// UiDrawList: what the interface looks like this frame as plain data: textured, coloured quads in
// screen pixels (bottom-left origin) in drawing order, each with an optional clip rectangle.
// Built without any graphics API, so tests can inspect it and the renderer only has to batch it.
// Needs: Sprite, UiRect.
#pragma once

#include <vector>

#include "platform/engine/Math.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/UiRect.h"

namespace vt {

struct UiVertex {
  Vec2 pos;  // screen pixels
  Vec2 uv;   // 0..1 across the sprite, v = 0 at its top row
  Color color;
};

// The screen rectangle a quad's four corners span (rotated quads included).
inline UiRect BoundsOf(const UiVertex (&v)[4]) {
  UiRect b{v[0].pos, v[0].pos};
  for (int k = 1; k < 4; ++k) {
    b.min = glm::min(b.min, v[k].pos);
    b.max = glm::max(b.max, v[k].pos);
  }
  return b;
}

struct UiQuad {
  UiVertex v[4];  // bottom-left, bottom-right, top-right, top-left of the element's local rect
  const Sprite* sprite = nullptr;  // nullptr: plain colour
  int clip = -1;                   // index into UiDrawList::clips, -1 for none
};

class UiDrawList {
 public:
  std::vector<UiQuad> quads;
  std::vector<UiRect> clips;  // screen pixels

  void Clear() {
    quads.clear();
    clips.clear();
  }
};

// Placement of one element while it paints itself.
struct UiPaintContext {
  UiDrawList* out = nullptr;
  Mat4 toScreen{1.f};         // element-local to screen pixels
  UiRect rect;                // element-local rectangle
  float alpha = 1.f;          // groups' opacity
  float pixelsPerUnit = 1.f;  // the canvas scale, for text rasterized at screen resolution
  int clip = -1;
  Color tint{1.f, 1.f, 1.f, 1.f};  // pressed-button tint

  // `uv` runs 0..1 with y up (0 = the sprite's bottom row). `snap` puts an unrotated quad of the
  // sprite's own pixel size on whole pixels, which keeps small text crisp.
  void AddQuad(const UiRect& local, const UiRect& uv, const Color& color, const Sprite* sprite,
               bool snap = false) const;
  Color Final(const Color& c) const {
    return Color(c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a * alpha);
  }
};

// Crops a quad and its texture window to local x in [minX, maxX]; false when nothing is left.
bool UiClipX(UiRect& local, UiRect& uv, float minX, float maxX);

}  // namespace vt
