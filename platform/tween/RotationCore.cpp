/*
 * Tweens a transform's rotation through Euler angles in degrees. Startup fixes the start and end,
 * keeping a start already given by SetFrom, and Render works out each pose from those, not from
 * the current rotation, so rounding errors don't build up.
 */
#include "platform/tween/RotationCore.h"

#include <cmath>

#include "platform/engine/Transform.h"

namespace vt::detail {

namespace {

// EulerToQuat, skipping the axes that stay at zero (most spins turn about one axis). The result
// is the same: multiplying by an identity quaternion changes nothing.
Quat FastEulerToQuat(const Vec3& e) {
  Quat q(1.f, 0.f, 0.f, 0.f);
  if (e.y != 0.f) q = glm::angleAxis(e.y * Mathf::Deg2Rad, Vec3(0, 1, 0));
  if (e.x != 0.f) q = q * glm::angleAxis(e.x * Mathf::Deg2Rad, Vec3(1, 0, 0));
  if (e.z != 0.f) q = q * glm::angleAxis(e.z * Mathf::Deg2Rad, Vec3(0, 0, 1));
  return q;
}

}  // namespace

Quat RotationCore::Current() const {
  return local ? transform->localRotation : transform->rotation();
}

void RotationCore::Apply(const Quat& q) {
  if (local)
    transform->localRotation = q;
  else
    transform->SetRotation(q);
}

void RotationCore::ApplyEuler(const Vec3& e) { Apply(FastEulerToQuat(e)); }

void RotationCore::Startup() {
  if (!hasFrom_) {
    startQ_ = Current();
    start_ = QuatToEuler(startQ_);
  }
  bool add = mode == RotateMode::WorldAxisAdd || mode == RotateMode::LocalAxisAdd;
  if (add) {
    end_ = start_ + endArg;
    return;
  }
  end_ = relative ? start_ + endArg : endArg;
  if (mode == RotateMode::Fast) {
    for (int i = 0; i < 3; ++i) {
      // Takes the shorter way round on each axis: from 350 to 10 the difference -340 becomes 20,
      // so the end is stored as 370.
      float d = std::fmod(end_[i] - start_[i], 360.f);
      if (d > 180.f) d -= 360.f;
      if (d < -180.f) d += 360.f;
      end_[i] = start_[i] + d;
    }
  }
}

void RotationCore::Render(int loop, float t) {
  float e = Progress(t);
  int shift = loopType == LoopType::Incremental ? loop : 0;
  if (incrementCycles_ != 0) {
    int n = EffectiveLoops();
    // Net spans covered by one full run of n loops: an even Yoyo ends where it began, so it adds
    // 0. Incremental with n = 3, incrementCycles_ = 2 and loop = 1 gives shift 1 + 2 * 3 = 7.
    int net = loopType == LoopType::Incremental ? n : loopType == LoopType::Yoyo ? n % 2 : 1;
    shift += incrementCycles_ * net;
  }
  if (mode == RotateMode::WorldAxisAdd || mode == RotateMode::LocalAxisAdd) {
    Vec3 added = endArg * (e + static_cast<float>(shift));
    if (e == 0.f && shift == 0) {
      Apply(startQ_);
      return;
    }
    Quat r = FastEulerToQuat(added);
    // Multiplying on the right turns about the object's own axes, on the left about the fixed axes
    // of the space the rotation is expressed in.
    Apply(mode == RotateMode::LocalAxisAdd ? startQ_ * r : r * startQ_);
    return;
  }
  // The ends are used as stored, because start_ + (end_ - start_) can miss end_ by a rounding
  // error.
  Vec3 v = e == 0.f ? start_ : e == 1.f ? end_ : start_ + (end_ - start_) * e;
  if (shift != 0) v += (end_ - start_) * static_cast<float>(shift);
  if (snapping) v = glm::round(v);
  ApplyEuler(v);
}

bool RotationCore::SetFrom(const TweenValue& v) {
  Vec3 euler;
  if (auto* q = std::get_if<Quat>(&v)) {
    startQ_ = *q;
    start_ = QuatToEuler(*q);
  } else if (ConvertTweenValue(v, euler)) {
    start_ = euler;
    startQ_ = EulerToQuat(euler);
  } else {
    return false;
  }
  hasFrom_ = true;
  // The start pose shows at once, without waiting for the first Render.
  Apply(startQ_);
  return true;
}

}  // namespace vt::detail
