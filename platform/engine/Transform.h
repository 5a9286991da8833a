// Transform: local position, rotation and scale of a scene object, with world values derived
// through the parent chain. Every GameObject owns exactly one.
#pragma once

#include <cstddef>

#include "platform/engine/Math.h"

namespace vt {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject* owner) : gameObject(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject* const gameObject;

  Vec3 localPosition{0.f};
  Quat localRotation{1.f, 0.f, 0.f, 0.f};
  Vec3 localScale{1.f};

  // Parent chain.
  Transform* parent() const;
  // Re-parents; with worldPositionStays the world placement is kept (local values recomputed).
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  std::size_t childCount() const;
  Transform* GetChild(std::size_t i) const;

  // World values.
  Mat4 localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const;
  Vec3 position() const;
  void SetPosition(const Vec3& p);
  Quat rotation() const;
  void SetRotation(const Quat& q);
  Vec3 lossyScale() const;

  // Euler angles in degrees (see EulerToQuat for the order).
  Vec3 localEulerAngles() const { return QuatToEuler(localRotation); }
  void SetLocalEulerAngles(const Vec3& e) { localRotation = EulerToQuat(e); }
  Vec3 eulerAngles() const { return QuatToEuler(rotation()); }
  void SetEulerAngles(const Vec3& e) { SetRotation(EulerToQuat(e)); }

  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

  Vec3 TransformPoint(const Vec3& p) const;
  Vec3 InverseTransformPoint(const Vec3& p) const;

  // Single-axis helpers for the many places that move one coordinate.
  void SetLocalX(float x) { localPosition.x = x; }
  void SetLocalY(float y) { localPosition.y = y; }
  void SetLocalZ(float z) { localPosition.z = z; }
};

}  // namespace vt
