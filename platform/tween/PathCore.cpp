#include "platform/tween/PathCore.h"

#include <cmath>

namespace vt::detail {

void PathCore::Render(int /*loop*/, float t) {
  float e = Progress(t);
  Vec3 off(0.f);
  if (offsets.size() >= 2 && e > 0.f && e < 1.f) {
    float f = e * static_cast<float>(offsets.size() - 1);
    auto i = static_cast<std::size_t>(std::floor(f));
    if (i >= offsets.size() - 1) i = offsets.size() - 2;
    float u = f - static_cast<float>(i);
    off = offsets[i] + (offsets[i + 1] - offsets[i]) * u;
  }
  // Snapping rounds the offset, not the value, so the property still ends exactly on its start.
  if (snapping) off = glm::round(off);
  if (setter) setter(start_ + off);
}

}  // namespace vt::detail
