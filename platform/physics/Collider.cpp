#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/SphereCollider.h"

namespace vt {

Collider::~Collider() {
  if (home_) home_->Forget(this);
}

const std::string& Collider::tag() const {
  static const std::string none;
  return gameObject ? gameObject->tag : none;
}

bool Collider::CompareTag(std::string_view t) const { return gameObject && gameObject->tag == t; }

void Collider::WorldShape(const Mat4& m, Vec3& worldCenter, Vec3& halfExtents, float& r) const {
  worldCenter = Vec3(m * Vec4(center, 1.f));
  if (shape_ == Shape::Box) {
    Vec3 h = glm::abs(static_cast<const BoxCollider*>(this)->size) * 0.5f;
    // The world box enclosing the transformed box: each world axis gathers the absolute
    // contributions of the three local axes.
    for (int i = 0; i < 3; ++i)
      halfExtents[i] =
          std::fabs(m[0][i]) * h.x + std::fabs(m[1][i]) * h.y + std::fabs(m[2][i]) * h.z;
    r = 0.f;
    return;
  }
  // A sphere scales with the largest axis of the world scale.
  float s2 = std::max({glm::dot(Vec3(m[0]), Vec3(m[0])), glm::dot(Vec3(m[1]), Vec3(m[1])),
                       glm::dot(Vec3(m[2]), Vec3(m[2]))});
  r = std::fabs(static_cast<const SphereCollider*>(this)->radius) * std::sqrt(s2);
  halfExtents = Vec3(r);
}

Bounds Collider::bounds() const {
  Bounds b;
  if (!gameObject) return b;
  float r = 0.f;
  WorldShape(gameObject->transform.localToWorldMatrix(), b.center, b.extents, r);
  return b;
}

void Collider::OnEnable() {
  if (!home_) home_ = &PhysicsSystem::Of(gameObject->engine());
  home_->Enter(this);
}

void Collider::OnDisable() {
  if (home_) home_->Leave(this);
}

}  // namespace vt
