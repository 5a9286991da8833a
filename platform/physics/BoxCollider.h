// BoxCollider: a trigger box of `size` around `center`, both in local space.
#pragma once

#include "platform/physics/Collider.h"

namespace vt {

class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(Shape::Box) {}
  explicit BoxCollider(const Vec3& sz, const Vec3& c = Vec3(0.f)) : Collider(Shape::Box) {
    size = sz;
    center = c;
  }

  Vec3 size{1.f};  // local units
};

}  // namespace vt
