// PathCore: a tween that runs a vector property through a list of offsets from its start value
// (internal; shakes and punches). The first and last offsets are zero, so the property ends
// exactly where it began.
#pragma once

#include <functional>
#include <vector>

#include "platform/tween/TweenCore.h"

namespace vt::detail {

class PathCore : public TweenCore {
 public:
  std::function<Vec3()> getter;
  std::function<void(Vec3)> setter;
  std::vector<Vec3> offsets;  // evenly spaced in time; front and back are zero

  void Startup() override { start_ = getter ? getter() : Vec3(0.f); }
  void Render(int loop, float t) override;

 private:
  Vec3 start_{0.f};
};

}  // namespace vt::detail
