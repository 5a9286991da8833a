// LoopMapOther: one piece of scenery that repeats without end. Segments laid end to end along
// the track each jump ahead by the length of the whole set when the camera's trigger (tag
// "camera") reaches them, so a few pieces make an endless corridor; the spawner puts them back
// at every level set-up and replay. Needs: engine, physics (trigger contacts).
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace vt {
class Collider;
}

class LoopMapOther : public vt::Component {
 public:
  float zPosPlus = 0.f;  // distance of each jump along local z (scene setting)
  vt::Vec3 oldPos{0.f};  // the local position at creation: where a reset puts the segment

  void Awake() override;
  void OnTriggerEnter(vt::Collider& other) override;
  void ResetLoopMap();

 private:
  void CaptureRest();
  bool isRestTaken_ = false;
};
