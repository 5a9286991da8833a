// ParticeControl: an effect group — restarts, clears, stops or recolours every particle system
// under one object at once. Used by the car (glass, star and trail effects), the score display
// (hit and miss) and the tube (wind and hit light).
// Needs: engine, render (ParticleSystem).
#pragma once

#include <vector>

#include "platform/engine/Component.h"

namespace vt {
class ParticleSystem;
}

class ParticeControl : public vt::Component {
 public:
  // The systems on this object and on its active descendants, in tree order, gathered once when
  // the group is created (systems that join later are not controlled). A scene may fill it
  // itself before that; it is then left as it is.
  std::vector<vt::ParticleSystem*> childrenParticleSytems;

  void Awake() override;
  // Each call restarts the effect from nothing: a playing system is cleared, then cleared again
  // and started.
  void Play();
  // Playing systems lose their live particles but keep emitting.
  void Clear();
  // Playing systems stop emitting; live particles finish their life.
  void Stop();
  // Selects row idColor − 1 of each system's colour sheet, so one sheet holds several variants.
  void ColorEF(int idColor);

 private:
  bool isGathered_ = false;
};
