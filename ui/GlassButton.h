// GlassButton: a glass shine that sweeps across the button carrying it, again and again. Each
// button draws its own pause between sweeps once, when it starts (1 to 3 s), so a screen full of
// shiny buttons never flashes in step. The shine runs from its start position to the mirror image
// about the button's centre line (local x = 0) in 0.5 s, jumps back and waits.
// Needs: engine (delayed calls, Random), tween. Main thread only.
#pragma once

#include "platform/engine/Component.h"

namespace vt {
class Transform;
}

class GlassButton : public vt::Component {
 public:
  vt::Transform* Glass = nullptr;  // the shine image; scene data
  float xOld = 0.f;                // the shine's local x at start
  float timeRandom = 0.f;          // seconds between two sweeps, 1..3, drawn once

  static constexpr float kSweep = 0.5f;  // seconds

  void Start() override;
  void GlassNow();
};
