/*
 * Derives world values by recursion up the parent chain and converts world values back into local
 * ones. Nothing is cached, so a read reflects the current local fields of all ancestors, at a cost
 * that grows with depth.
 */
#include "platform/engine/Transform.h"

#include "platform/engine/GameObject.h"

namespace vt {

Transform* Transform::parent() const {
  GameObject* p = gameObject->parent();
  return p ? &p->transform : nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  // The world values must be read before the re-parent, since they are computed through the
  // current parent. Activation callbacks fired by SetParentObject still see the old local values.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  gameObject->SetParentObject(newParent ? newParent->gameObject : nullptr);
  if (!worldPositionStays) return;
  if (Transform* p = parent()) {
    localPosition = p->InverseTransformPoint(wp);
    localRotation = glm::inverse(p->rotation()) * wr;
    // Division undoes the parent's scale per axis: world 6 under a parent of 2 gives local 3. An
    // axis the parent scales to 0 gets 0 instead of a division by zero.
    Vec3 ps = p->lossyScale();
    localScale =
        Vec3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0);
  } else {
    localPosition = wp;
    localRotation = wr;
    localScale = ws;
  }
}

std::size_t Transform::childCount() const { return gameObject->children().size(); }

Transform* Transform::GetChild(std::size_t i) const {
  const auto& c = gameObject->children();
  return i < c.size() ? &c[i]->transform : nullptr;
}

Mat4 Transform::localToWorldMatrix() const {
  // Scale applies first, then rotation, then translation.
  Mat4 local = glm::translate(Mat4(1.f), localPosition) * glm::mat4_cast(localRotation) *
               glm::scale(Mat4(1.f), localScale);
  if (Transform* p = parent()) return p->localToWorldMatrix() * local;
  return local;
}

Mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vec3 Transform::position() const {
  if (Transform* p = parent()) return p->TransformPoint(localPosition);
  return localPosition;
}

void Transform::SetPosition(const Vec3& pos) {
  if (Transform* p = parent())
    localPosition = p->InverseTransformPoint(pos);
  else
    localPosition = pos;
}

Quat Transform::rotation() const {
  if (Transform* p = parent()) return p->rotation() * localRotation;
  return localRotation;
}

void Transform::SetRotation(const Quat& q) {
  if (Transform* p = parent())
    localRotation = glm::inverse(p->rotation()) * q;
  else
    localRotation = q;
}

Vec3 Transform::lossyScale() const {
  // A per-axis product that ignores rotation, so it can differ from the matrix when a rotated
  // child sits under a non-uniformly scaled parent.
  if (Transform* p = parent()) return p->lossyScale() * localScale;
  return localScale;
}

Vec3 Transform::TransformPoint(const Vec3& p) const {
  return Vec3(localToWorldMatrix() * Vec4(p, 1.f));
}

Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
  return Vec3(worldToLocalMatrix() * Vec4(p, 1.f));
}

}  // namespace vt
