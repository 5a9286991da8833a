// Collider: a trigger volume on a GameObject (BoxCollider, SphereCollider). Its tag is the
// object's tag. While the collider is enabled and its object active in the hierarchy it takes
// part in contacts; disabling it or deactivating the object leaves all its contacts at once, and
// coming back while overlapping is a new enter. Shapes are given in the object's local space and
// scaled by the transform's world (lossy) scale; a rotated box counts as the world-axis-aligned
// box that encloses it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace vt {

class PhysicsSystem;

// A world-space axis-aligned box.
struct Bounds {
  Vec3 center{0.f};
  Vec3 extents{0.f};  // half the size
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  Vec3 size() const { return extents * 2.f; }
};

class Collider : public Component {
 public:
  enum class Shape { Box, Sphere };

  ~Collider() override;

  Vec3 center{0.f};  // local space

  Shape shape() const { return shape_; }
  const std::string& tag() const;
  bool CompareTag(std::string_view t) const;

  // The world-space box around the shape as it stands now.
  Bounds bounds() const;

  // The next trigger step takes the collider at its new place without sweeping the way there:
  // for a placement (a reset, a recycled row), which is not a move.
  void ResetSweep() { resetSweep_ = true; }

  void OnEnable() final;
  void OnDisable() final;

 protected:
  explicit Collider(Shape s) : shape_(s), id_(++lastId_) {}

 private:
  friend class PhysicsSystem;
  // World centre and half extents for the world matrix `m`; spheres also give their radius.
  // Defined in PhysicsSystem.cpp, where the trigger step inlines it.
  void WorldShape(const Mat4& m, Vec3& worldCenter, Vec3& halfExtents, float& radius) const;

  Shape shape_;
  PhysicsSystem* home_ = nullptr;  // the system that knows this collider; cleared if it goes first
  bool registered_ = false;        // taking part in contacts
  std::uint32_t id_ = 0;           // creation order, for a stable dispatch order
  static inline std::uint32_t lastId_ = 0;
  bool resetSweep_ = false;
  bool hasPrev_ = false;  // was in the last step
  Vec3 prevCenter_{0.f}, prevHalf_{0.f};

  std::vector<Collider*> touching_;  // current contacts (a handful at most)

  // Scratch of the current step.
  Vec3 cur_{0.f}, half_{0.f}, from_{0.f};
  float radius_ = 0.f;
  bool moved_ = false;
};

}  // namespace vt
