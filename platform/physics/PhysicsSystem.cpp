#include "platform/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"

namespace vt {

namespace {

// Strict overlap of two intervals around centres `c` (relative), with summed half widths `e`.
inline bool Inside(float c, float e) { return std::fabs(c) < e; }

inline float DistanceToBox(const Vec3& p, const Vec3& e) {
  Vec3 q = glm::max(glm::abs(p) - e, Vec3(0.f));
  return glm::length(q);
}

}  // namespace

PhysicsSystem& PhysicsSystem::Of(Engine& engine) {
  if (PhysicsSystem* s = engine.Find<PhysicsSystem>(Slot::Physics)) return *s;
  return engine.Add(std::unique_ptr<PhysicsSystem>(new PhysicsSystem(engine)), Slot::Physics);
}

PhysicsSystem* PhysicsSystem::Current() {
  Engine* e = Engine::current();
  return e ? &Of(*e) : nullptr;
}

PhysicsSystem::~PhysicsSystem() {
  for (Collider* c : known_) {
    c->home_ = nullptr;
    c->registered_ = false;
    c->touching_.clear();
  }
}

void PhysicsSystem::ResetSweeps(GameObject& root) {
  for (auto& comp : root.components())
    if (auto* c = dynamic_cast<Collider*>(comp.get())) c->ResetSweep();
  for (GameObject* ch : root.children()) ResetSweeps(*ch);
}

inline bool PhysicsSystem::Touching(const Collider* a, const Collider* b) {
  const Collider* from = a->touching_.size() <= b->touching_.size() ? a : b;
  const Collider* to = from == a ? b : a;
  for (const Collider* c : from->touching_)
    if (c == to) return true;
  return false;
}

void PhysicsSystem::Unlink(Collider* a, Collider* b) {
  auto drop = [](std::vector<Collider*>& v, Collider* x) {
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
  };
  drop(a->touching_, b);
  drop(b->touching_, a);
}

bool PhysicsSystem::AreTouching(const Collider& a, const Collider& b) const {
  return Touching(&a, &b);
}

std::size_t PhysicsSystem::contactCount() const {
  std::size_t n = 0;
  for (const Collider* c : colliders_) n += c->touching_.size();
  return n / 2;
}

void PhysicsSystem::Enter(Collider* c) {
  known_.insert(c);
  if (c->registered_) return;
  c->registered_ = true;
  c->hasPrev_ = false;  // starts where it stands: no sweep from wherever it last was
  colliders_.push_back(c);
  sortedDirty_ = true;
}

void PhysicsSystem::DropContactsOf(Collider* c) {
  std::vector<Collider*> partners;
  partners.swap(c->touching_);
  for (Collider* p : partners)
    p->touching_.erase(std::remove(p->touching_.begin(), p->touching_.end(), c),
                       p->touching_.end());
}

void PhysicsSystem::Leave(Collider* c) {
  if (!c->registered_) return;
  c->registered_ = false;
  c->hasPrev_ = false;
  colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), c), colliders_.end());
  sortedDirty_ = true;
  DropContactsOf(c);
  for (Begin& b : pending_) {
    if (b.a == c) b.aGone = true;
    if (b.b == c) b.bGone = true;
  }
}

void PhysicsSystem::Forget(Collider* c) {
  Leave(c);
  known_.erase(c);
  c->home_ = nullptr;
  for (Begin& b : pending_)
    if (b.a == c || b.b == c) b.dead = true;
}

// Defined here rather than in Collider.cpp so that the trigger step can inline it.
inline void Collider::WorldShape(const Mat4& m, Vec3& worldCenter, Vec3& halfExtents,
                                 float& r) const {
  worldCenter = Vec3(m * Vec4(center, 1.f));
  if (shape_ == Shape::Box) {
    Vec3 h = glm::abs(static_cast<const BoxCollider*>(this)->size) * 0.5f;
    // The world box enclosing the transformed box: each world axis gathers the absolute
    // contributions of the three local axes. (Spelled out: glm's indexed access is a switch.)
    halfExtents.x = std::fabs(m[0].x) * h.x + std::fabs(m[1].x) * h.y + std::fabs(m[2].x) * h.z;
    halfExtents.y = std::fabs(m[0].y) * h.x + std::fabs(m[1].y) * h.y + std::fabs(m[2].y) * h.z;
    halfExtents.z = std::fabs(m[0].z) * h.x + std::fabs(m[1].z) * h.y + std::fabs(m[2].z) * h.z;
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

namespace {

// The world matrix of `t` from its parent's (nullptr for a root object).
[[gnu::always_inline]] inline Mat4 Compose(const Transform& t, const Mat4* parentWorld) {
  const Quat& q = t.localRotation;
  if (parentWorld && q.w == 1.f && q.x == 0.f && q.y == 0.f && q.z == 0.f) {
    // Unrotated (most balls and obstacles): scale the parent's axes and move its origin.
    const Mat4& w = *parentWorld;
    const Vec3& s = t.localScale;
    const Vec3& o = t.localPosition;
    Mat4 r;
    r[0] = w[0] * s.x;
    r[1] = w[1] * s.y;
    r[2] = w[2] * s.z;
    r[3] = w[0] * o.x + w[1] * o.y + w[2] * o.z + w[3];
    return r;
  }
  Mat4 m = glm::mat4_cast(t.localRotation);
  m[0] *= t.localScale.x;
  m[1] *= t.localScale.y;
  m[2] *= t.localScale.z;
  m[3] = Vec4(t.localPosition, 1.f);
  if (parentWorld) return *parentWorld * m;
  return m;
}

}  // namespace

Mat4 PhysicsSystem::WorldMatrix(const Transform& t) {
  Transform* p = t.parent();
  return Compose(t, p ? &WorldOf(*p) : nullptr);
}

const Mat4& PhysicsSystem::WorldOf(const Transform& t) {
  if (worlds_[lastWorld_].first == &t) return worlds_[lastWorld_].second;
  for (std::size_t i = 0; i < worlds_.size(); ++i)
    if (worlds_[i].first == &t) {
      lastWorld_ = i;
      return worlds_[i].second;
    }
  Mat4 m = WorldMatrix(t);  // may fill other slots first (the grandparents)
  std::size_t k = nextWorld_;
  nextWorld_ = (nextWorld_ + 1) % worlds_.size();
  worlds_[k] = {&t, m};
  lastWorld_ = k;
  return worlds_[k].second;
}

void PhysicsSystem::SortAlong(int axis, bool fresh) {
  auto less = [axis](const Proxy& x, const Proxy& y) { return x.min[axis] < y.min[axis]; };
  if (fresh) {
    std::sort(proxies_.begin(), proxies_.end(), less);
  } else {
    // Insertion sort: from one frame to the next the order barely changes.
    Proxy* px = proxies_.data();
    const std::size_t count = proxies_.size();
    for (std::size_t i = 1; i < count; ++i) {
      if (!less(px[i], px[i - 1])) continue;
      Proxy p = px[i];
      std::size_t j = i;
      while (j > 0 && less(p, px[j - 1])) {
        px[j] = px[j - 1];
        --j;
      }
      px[j] = p;
    }
  }
  Collider** order = sorted_.data();
  for (std::size_t i = 0; i < proxies_.size(); ++i) order[i] = proxies_[i].c;
}

inline bool PhysicsSystem::MovedTogether(const Collider* a, const Collider* b) {
  // Still the previous step's values: the new ones are written after this pass.
  if (!a->hasPrev_ || !b->hasPrev_ || a->half_ != a->prevHalf_ || b->half_ != b->prevHalf_)
    return false;
  constexpr float kSame = 1e-5f;
  Vec3 d = glm::abs((a->cur_ - a->prevCenter_) - (b->cur_ - b->prevCenter_));
  return d.x <= kSame && d.y <= kSame && d.z <= kSame;
}

inline bool PhysicsSystem::SameMotion(const Proxy& a, const Proxy& b) {
  // Rows carry their balls: the same move reaches each child through its own matrix product, so
  // allow for rounding.
  if (!a.rigid || !b.rigid) return false;
  constexpr float kSame = 1e-5f;
  Vec3 d = glm::abs(a.delta - b.delta);
  return d.x <= kSame && d.y <= kSame && d.z <= kSame;
}

inline bool PhysicsSystem::OverlapNow(const Collider& a, const Collider& b) {
  Vec3 c = a.cur_ - b.cur_;
  bool sa = a.shape_ == Collider::Shape::Sphere, sb = b.shape_ == Collider::Shape::Sphere;
  if (sa && sb) return glm::dot(c, c) < (a.radius_ + b.radius_) * (a.radius_ + b.radius_);
  if (sa) return DistanceToBox(c, b.half_) < a.radius_;
  if (sb) return DistanceToBox(-c, a.half_) < b.radius_;
  Vec3 e = a.half_ + b.half_;
  return Inside(c.x, e.x) && Inside(c.y, e.y) && Inside(c.z, e.z);
}

bool PhysicsSystem::SweepTest(const Collider& a, const Collider& b, double& tOut) {
  // Relative motion: b stands still, a moves from c0 by d.
  Vec3 c0 = a.from_ - b.from_;
  Vec3 d = (a.cur_ - a.from_) - (b.cur_ - b.from_);
  bool sa = a.shape_ == Collider::Shape::Sphere, sb = b.shape_ == Collider::Shape::Sphere;

  if (!sa && !sb) {
    Vec3 e = a.half_ + b.half_;
    double enter = 0.0, exit = 1.0;
    for (int i = 0; i < 3; ++i) {
      if (d[i] == 0.f) {
        if (!Inside(c0[i], e[i])) return false;
        continue;
      }
      double t1 = (-e[i] - c0[i]) / d[i], t2 = (e[i] - c0[i]) / d[i];
      if (t1 > t2) std::swap(t1, t2);
      enter = std::max(enter, t1);
      exit = std::min(exit, t2);
      if (enter >= exit) return false;
    }
    tOut = enter;
    return true;
  }

  if (sa && sb) {
    double r = static_cast<double>(a.radius_) + b.radius_;
    double A = glm::dot(d, d), B = 2.0 * glm::dot(c0, d), C = glm::dot(c0, c0) - r * r;
    if (C < 0.0) {
      tOut = 0.0;
      return true;
    }
    if (A <= 0.0) return false;
    double disc = B * B - 4.0 * A * C;
    if (disc <= 0.0) return false;
    double t = (-B - std::sqrt(disc)) / (2.0 * A);
    if (t < 0.0 || t >= 1.0) return false;
    tOut = t;
    return true;
  }

  // Sphere against box: the distance from the sphere's centre to the box along the relative path
  // is convex in t, so find its lowest point and then the first time it drops below the radius.
  Vec3 p0 = sa ? c0 : -c0;
  Vec3 dp = sa ? d : -d;
  Vec3 e = sa ? b.half_ : a.half_;
  float r = sa ? a.radius_ : b.radius_;
  auto f = [&](double t) { return DistanceToBox(p0 + dp * static_cast<float>(t), e) - r; };
  if (f(0.0) < 0.f) {
    tOut = 0.0;
    return true;
  }
  double lo = 0.0, hi = 1.0;
  for (int i = 0; i < 40; ++i) {
    double m1 = lo + (hi - lo) / 3.0, m2 = hi - (hi - lo) / 3.0;
    if (f(m1) <= f(m2))
      hi = m2;
    else
      lo = m1;
  }
  double tm = (lo + hi) * 0.5;
  if (f(tm) >= 0.f) return false;
  lo = 0.0;
  hi = tm;
  for (int i = 0; i < 40; ++i) {
    double mid = (lo + hi) * 0.5;
    if (f(mid) < 0.f)
      hi = mid;
    else
      lo = mid;
  }
  tOut = hi;
  return true;
}

void PhysicsSystem::Step() {
  pending_.clear();
  if (colliders_.empty()) return;
  for (auto& w : worlds_) w.first = nullptr;
  nextWorld_ = 0;
  lastWorld_ = 0;

  // 1. Where every collider is now and where its sweep starts, in last step's broad-phase order.
  bool fresh = sortedDirty_ || sorted_.size() != colliders_.size();
  if (fresh) {
    sorted_ = colliders_;
    sortedDirty_ = false;
  }
  proxies_.resize(sorted_.size());
  Vec3 mean(0.f), meanSq(0.f);
  // Nothing below changes the lists' sizes until the handlers run: plain pointers do.
  const std::size_t count = sorted_.size();
  Collider* const* order = sorted_.data();
  Proxy* const proxies = proxies_.data();
  for (std::size_t i = 0; i < count; ++i) {
    Collider* c = order[i];
    // WorldMatrix, spelled out so that the matrix and the shape are made in one go.
    const Transform& tr = c->gameObject->transform;
    Transform* parent = tr.parent();
    c->WorldShape(Compose(tr, parent ? &WorldOf(*parent) : nullptr), c->cur_, c->half_, c->radius_);
    Vec3 delta = c->cur_ - c->prevCenter_;
    bool sweep = c->hasPrev_ && !c->resetSweep_;
    c->from_ = sweep ? c->prevCenter_ : c->cur_;
    bool sameSize = c->half_ == c->prevHalf_;
    c->moved_ = !c->hasPrev_ || c->resetSweep_ || c->cur_ != c->prevCenter_ || !sameSize;
    Proxy& p = proxies[i];
    Vec3 lo = glm::min(c->from_, c->cur_) - c->half_;
    Vec3 hi = glm::max(c->from_, c->cur_) + c->half_;
    p.min[0] = lo.x;
    p.min[1] = lo.y;
    p.min[2] = lo.z;
    p.max[0] = hi.x;
    p.max[1] = hi.y;
    p.max[2] = hi.z;
    p.delta = delta;
    p.moved = c->moved_;
    p.rigid = c->hasPrev_ && sameSize;
    p.c = c;
    p.go = c->gameObject;
    mean += c->cur_;
    meanSq += c->cur_ * c->cur_;
  }

  // 2. Broad phase along the axis of widest spread.
  float n = static_cast<float>(colliders_.size());
  Vec3 var = meanSq / n - (mean / n) * (mean / n);
  int axis = var.x >= var.y && var.x >= var.z ? 0 : (var.y >= var.z ? 1 : 2);
  if (axis != axis_) fresh = true;
  axis_ = axis;
  SortAlong(axis, fresh);
  int o1 = (axis + 1) % 3, o2 = (axis + 2) % 3;
  for (std::size_t i = 0; i < count; ++i) {
    const Proxy& a = proxies[i];
    float maxA = a.max[axis];
    for (std::size_t j = i + 1; j < count; ++j) {
      const Proxy& b = proxies[j];
      if (b.min[axis] >= maxA) break;
      if (!a.moved && !b.moved) continue;
      if (b.min[o1] >= a.max[o1] || a.min[o1] >= b.max[o1]) continue;
      if (b.min[o2] >= a.max[o2] || a.min[o2] >= b.max[o2]) continue;
      if (SameMotion(a, b)) continue;
      if (a.go == b.go) continue;
      if (Touching(a.c, b.c)) continue;  // already touching: checked below
      double t = 0.0;
      if (SweepTest(*a.c, *b.c, t)) {
        Collider* first = a.c->id_ < b.c->id_ ? a.c : b.c;
        Collider* second = first == a.c ? b.c : a.c;
        pending_.push_back(Begin{t, first, second, OverlapNow(*a.c, *b.c)});
      }
    }
  }

  // 3. Contacts that held: they end when their shapes no longer overlap.
  for (Collider* a : colliders_) {
    for (std::size_t k = a->touching_.size(); k-- > 0;) {
      Collider* b = a->touching_[k];
      if (b < a) continue;  // each pair once (by address: no need to load the partner)
      if ((a->moved_ || b->moved_) && !MovedTogether(a, b) && !OverlapNow(*a, *b)) Unlink(a, b);
    }
  }

  // 4. New contacts in the order they began.
  std::stable_sort(pending_.begin(), pending_.end(), [](const Begin& x, const Begin& y) {
    if (x.t != y.t) return x.t < y.t;
    if (x.a->id_ != y.a->id_) return x.a->id_ < y.a->id_;
    return x.b->id_ < y.b->id_;
  });
  for (const Begin& b : pending_) {
    if (!b.stays) continue;
    b.a->touching_.push_back(b.b);
    b.b->touching_.push_back(b.a);
  }

  // The next sweep starts from here, whatever the handlers below move.
  for (Collider* c : colliders_) {
    c->prevCenter_ = c->cur_;
    c->prevHalf_ = c->half_;
    c->hasPrev_ = true;
    c->resetSweep_ = false;
  }

  // 5. Dispatch. Handlers may disable colliders, deactivate or destroy objects: a contact whose
  // side left before its turn never happens; a side that left takes no more calls.
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    Begin& b = pending_[i];
    if (b.dead || b.aGone || b.bGone) continue;
    Send(b.a, b.b, b);
    if (b.dead || b.bGone) continue;
    Send(b.b, b.a, b);
  }
  pending_.clear();
}

void PhysicsSystem::Send(Collider* self, Collider* other, Begin& b) {
  GameObject* go = self->gameObject;
  // Index loop: a handler may add components.
  for (std::size_t i = 0; i < go->components().size(); ++i) {
    Component* comp = go->components()[i].get();
    if (comp->isActiveAndEnabled()) comp->OnTriggerEnter(*other);
    if (b.dead) return;  // one side was destroyed on the spot
  }
}

}  // namespace vt
