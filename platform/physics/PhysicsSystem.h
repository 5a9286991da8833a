// PhysicsSystem: trigger contacts of one engine, found in the frame's Triggers phase (step 4).
//
// A contact begins when two enabled colliders on active objects start to overlap (touching faces
// do not count). Movement is swept: each collider's shape travels in a straight line from where it
// was at the last step to where it is now, so a row that moves 5 units in one frame still meets a
// 1-unit car. For each pair that begins, OnTriggerEnter(other) goes to every active, enabled
// component of both objects, the object whose collider was created first going first. Pairs that
// begin in the same step are dispatched in the order they began along the sweep; each contact
// enters once and stays until the shapes no longer overlap or one side leaves (disabled collider,
// inactive object, destruction). Two colliders on the same object never touch each other.
//
// Placements: every move is swept, however far (a long frame on a fast track moves rows tens of
// units at once, and must not let them pass the car unseen). A jump that is a placement, not a
// move (a row reset or recycled to its new place), calls Collider::ResetSweep() (or
// ResetSweeps(root)) and is taken at its new place without a sweep. A collider that was not in
// the last step (new, re-enabled, re-activated) starts where it stands.
//
// One system per engine, created when the first collider is enabled; the engine owns it (slot
// Physics) and deletes it when it goes.
// Broad phase: sort and sweep along the axis on which the colliders spread most, kept sorted from
// frame to frame; pairs in which neither collider moved are skipped.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"

namespace vt {

class Transform;

class PhysicsSystem : public EngineSystem {
 public:
  // The engine's physics system, created and added to the engine on first use.
  static PhysicsSystem& Of(Engine& engine);
  // The current engine's system; nullptr when no engine exists.
  static PhysicsSystem* Current();

  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;
  ~PhysicsSystem() override;

  // Every collider under `root` (itself included) skips its sweep at the next step.
  static void ResetSweeps(GameObject& root);

  bool AreTouching(const Collider& a, const Collider& b) const;
  std::size_t contactCount() const;
  std::size_t colliderCount() const { return colliders_.size(); }

  void Step() override;

  Engine& engine() const { return engine_; }

 private:
  friend class Collider;
  struct Begin {
    double t;  // 0..1 along this step's sweep
    Collider* a;
    Collider* b;
    bool stays;  // still overlapping at the end of the step
    bool aGone = false, bGone = false, dead = false;
  };

  explicit PhysicsSystem(Engine& engine) : engine_(engine) {}
  void Enter(Collider* c);
  void Leave(Collider* c);
  void Forget(Collider* c);
  void DropContactsOf(Collider* c);
  static void Unlink(Collider* a, Collider* b);
  static bool Touching(const Collider* a, const Collider* b);

  const Mat4& WorldOf(const Transform& t);
  Mat4 WorldMatrix(const Transform& t);
  void SortAlong(int axis, bool fresh);
  // First time in 0..1 at which the two swept shapes overlap; false if they never do.
  static bool SweepTest(const Collider& a, const Collider& b, double& t);
  static bool OverlapNow(const Collider& a, const Collider& b);
  void Send(Collider* self, Collider* other, Begin& b);

  Engine& engine_;
  std::vector<Collider*> colliders_;     // enabled, on active objects
  std::unordered_set<Collider*> known_;  // every live collider whose home is this system
  // One step's broad-phase record of a collider, kept contiguous so the pair loop stays in cache.
  struct Proxy {
    float min[3], max[3];  // swept box (plain arrays: indexed by the sweep axis in the pair loop)
    Vec3 delta;            // move since the last step
    bool moved;
    bool rigid;  // was in the last step with the same size: `delta` is meaningful
    Collider* c;
    GameObject* go;
  };
  // Moved together since the last step (or neither moved): their contact state cannot change.
  static bool SameMotion(const Proxy& a, const Proxy& b);
  static bool MovedTogether(const Collider* a, const Collider* b);

  std::vector<Begin> pending_;
  std::vector<Collider*> sorted_;  // broad-phase order of the last step
  std::vector<Proxy> proxies_;
  bool sortedDirty_ = true;
  int axis_ = 2;
  // Parents' world matrices of this step: siblings come one after another, so a few slots do.
  std::array<std::pair<const Transform*, Mat4>, 8> worlds_{};
  std::size_t nextWorld_ = 0;
  std::size_t lastWorld_ = 0;  // the slot found last: tried first
};

}  // namespace vt
