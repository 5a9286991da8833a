// ParticeControl: an effect group — restarts, clears, stops or recolours every particle system
// under one object at once. Used by the car (glass, star and trail effects), the score display
// (hit and miss) and the tube.
#pragma once

#include "platform/engine/Component.h"

#include <vector>

namespace vt {
class ParticleSystem;
}

class ParticeControl : public vt::Component {
 public:
  // The systems in array order; collected from this object's subtree at Awake when left empty.
  std::vector<vt::ParticleSystem*> lstParticle;

  void Awake() override;
  // Each call restarts the effect from nothing: a playing system is cleared, then cleared again
  // and started.
  void Play();
  // Playing systems lose their live particles but keep emitting.
  void Clear();
  // Playing systems stop emitting; live particles finish their life.
  void Stop();
  // Selects row idColor − 1 of each system's colour sheet.
  void ColorEF(int idColor);
};
