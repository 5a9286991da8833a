// SphereCollider: a trigger sphere of `radius` around `center`, in local space; the radius scales
// with the largest axis of the transform's world scale.
#pragma once

#include "platform/physics/Collider.h"

namespace vt {

class SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(Shape::Sphere) {}
  explicit SphereCollider(float r, const Vec3& c = Vec3(0.f)) : Collider(Shape::Sphere) {
    radius = r;
    center = c;
  }

  float radius = 0.5f;  // local units
};

}  // namespace vt
