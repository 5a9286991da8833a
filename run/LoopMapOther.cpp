#include "run/LoopMapOther.h"

#include "platform/engine/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"

void LoopMapOther::Awake() { CaptureRest(); }

void LoopMapOther::CaptureRest() {
  if (isRestTaken_) return;
  isRestTaken_ = true;
  oldPos = transform().localPosition;
}

void LoopMapOther::OnTriggerEnter(vt::Collider& other) {
  if (!other.CompareTag("camera")) return;
  vt::Transform& t = transform();
  // The segment comes back on the centre line whatever x it was laid at.
  t.localPosition = vt::Vec3(0.f, oldPos.y, t.localPosition.z + zPosPlus);
  // Recycled ahead, not driven there.
  vt::PhysicsSystem::ResetSweeps(*gameObject);
}

void LoopMapOther::ResetLoopMap() {
  // A reset before the segment was ever shown still has to find its rest position.
  CaptureRest();
  transform().localPosition = oldPos;
  vt::PhysicsSystem::ResetSweeps(*gameObject);
}
