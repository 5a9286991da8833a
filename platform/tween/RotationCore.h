// RotationCore: a rotation tween by Euler angles in degrees (internal; made by DORotate and
// DOLocalRotate). Fast turns each axis the short way; FastBeyond360 goes exactly to the angles
// given, so (0, 380, 0) from zero is a full turn plus 20°; the two AxisAdd modes add the angles
// to the rotation the transform has at the start, about the world axes or its own axes.
#pragma once

#include "platform/tween/TweenCore.h"

namespace vt {

class Transform;

enum class RotateMode {
  Fast,           // shortest way per axis, never more than 180° on an axis
  FastBeyond360,  // straight to the given angles, however far
  WorldAxisAdd,   // the angles are added to the start rotation about the world axes
  LocalAxisAdd,   // ... about the transform's own axes
};

namespace detail {

class RotationCore : public TweenCore {
 public:
  Transform* transform = nullptr;
  bool local = false;
  RotateMode mode = RotateMode::Fast;
  Vec3 endArg{0.f};

  void Startup() override;
  void Render(int loop, float t) override;
  bool SetFrom(const TweenValue& v) override;
  void SetIncrementCycles(int cycles) override { incrementCycles_ = cycles; }

 private:
  Quat Current() const;
  void Apply(const Quat& q);
  void ApplyEuler(const Vec3& e);

  Vec3 start_{0.f}, end_{0.f};
  Quat startQ_{1.f, 0.f, 0.f, 0.f};
  bool hasFrom_ = false;
  int incrementCycles_ = 0;
};

}  // namespace detail
}  // namespace vt
