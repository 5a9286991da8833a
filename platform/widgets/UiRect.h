// UiRect: an axis-aligned rectangle in interface units (or pixels), min corner bottom-left.
#pragma once

#include "platform/engine/Math.h"

namespace vt {

struct UiRect {
  Vec2 min{0.f};
  Vec2 max{0.f};

  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  Vec2 size() const { return max - min; }
  Vec2 center() const { return (min + max) * 0.5f; }
  bool Contains(Vec2 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
  }
  bool empty() const { return max.x <= min.x || max.y <= min.y; }
  UiRect Intersect(const UiRect& o) const {
    UiRect r{glm::max(min, o.min), glm::max(glm::min(max, o.max), glm::max(min, o.min))};
    return r;
  }
  // The smallest rectangle holding both.
  UiRect Union(const UiRect& o) const { return {glm::min(min, o.min), glm::max(max, o.max)}; }
  bool operator==(const UiRect&) const = default;
};

}  // namespace vt
