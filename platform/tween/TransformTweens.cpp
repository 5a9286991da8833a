/*
 * Builds the tweens of a transform, choosing for each property how it is read and written. World
 * position and world rotation go through getter and setter closures, local fields are written
 * through a pointer, shakes and punches become a list of offsets for a PathCore, and Euler
 * rotations go to a RotationCore. Each way sets the transform as target and its game object as
 * owner, then registers the core. Closures and cores hold bare pointers into the transform, so it
 * must outlive the tween.
 */
#include "platform/tween/TransformTweens.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/tween/PathCore.h"
#include "platform/tween/Tweens.h"

namespace vt {

namespace {

template <class T>
Tween Value(Transform& t, std::function<T()> get, std::function<void(T)> set, T end, float d) {
  return Tweens::To<T>(std::move(get), std::move(set), end, d, &t, t.gameObject);
}

// A tween of a plain field of the transform (local values): read and written in place, without
// a getter and a setter to call on every step.
template <class T>
Tween Field(Transform& t, T* field, T end, float d) {
  auto core = std::make_shared<detail::ValueCore<T>>();
  core->field = field;
  core->endArg = end;
  // The test is written so that NaN as well as a negative duration becomes 0.
  core->duration = d > 0.f ? d : 0.f;
  core->target = &t;
  core->owner = t.gameObject;
  return Tweens::Register(std::move(core));
}

// Shared last step for path and rotation cores: the kind-specific fields must be filled in before
// this call, since it moves the core into the tween system.
Tween Register(Transform& t, std::shared_ptr<detail::TweenCore> core, float d) {
  core->duration = d > 0.f ? d : 0.f;
  core->target = &t;
  core->owner = t.gameObject;
  return Tweens::Register(std::move(core));
}

// Shakes draw from the random generator of the tween system that belongs to the object's engine; a
// transform without a game object uses the current system's.
std::mt19937& Rng(Transform& t) {
  return t.gameObject ? TweenSystem::Of(t.gameObject->engine()).random()
                      : TweenSystem::Current()->random();
}

int Swings(int vibrato, float duration) {
  // Rounds swings per second times seconds, with a floor of 2. Vibrato 10 over 0.5 s gives 5; over
  // 0.1 s it gives 1, raised to 2. The floor also keeps the divisions by n in the callers away
  // from zero.
  return std::max(2, static_cast<int>(std::lround(std::max(0, vibrato) * std::max(0.f, duration))));
}

std::vector<Vec3> ShakeOffsets(std::mt19937& rng, float duration, const Vec3& strength, int vibrato,
                               float randomness, bool fadeOut, ShakeRandomness mode) {
  std::uniform_real_distribution<float> u(0.f, 1.f);
  auto randomUnit = [&] {
    // A uniform z with a uniform angle around it spreads directions evenly over the sphere. The
    // max keeps rounding from putting a negative number under the root.
    float z = 2.f * u(rng) - 1.f;
    float a = 2.f * Mathf::PI * u(rng);
    float r = std::sqrt(std::max(0.f, 1.f - z * z));
    return Vec3(r * std::cos(a), r * std::sin(a), z);
  };
  randomness = Mathf::Clamp(randomness, 0.f, 180.f);
  if (mode == ShakeRandomness::Harmonic) randomness *= 0.5f;
  int n = Swings(vibrato, duration);
  // The list opens and closes with a zero offset, so the path leaves from the start value and
  // returns to it. With n = 5 it holds 7 points.
  std::vector<Vec3> offsets{Vec3(0.f)};
  Vec3 dir = randomUnit();
  for (int i = 0; i < n; ++i) {
    if (i > 0) {
      // Turn back towards the other side, then wander off that line by up to `randomness`.
      Vec3 back = -dir;
      // The cross product gives an axis at right angles to the way back, so turning about it tilts
      // the direction by the full angle. If the random vector is nearly parallel to `back` the
      // product is close to zero and could not be normalized, hence the fallbacks.
      Vec3 axis = glm::cross(back, randomUnit());
      if (glm::length(axis) < 1e-4f) axis = glm::cross(back, Vec3(0.f, 1.f, 0.f));
      // Reached only when `back` is also nearly vertical, and then the x axis is at right angles
      // to it.
      if (glm::length(axis) < 1e-4f) axis = Vec3(1.f, 0.f, 0.f);
      // Maps u from 0..1 to plus or minus `randomness`: with 90 and u = 0.75 the turn is 45
      // degrees.
      float angle = (2.f * u(rng) - 1.f) * randomness * Mathf::Deg2Rad;
      dir = glm::normalize(glm::angleAxis(angle, glm::normalize(axis)) * back);
    }
    // Fading is linear over the swings: for n = 5 the factors are 1, 0.8, 0.6, 0.4 and 0.2, and
    // the closing zero finishes the series.
    float amp = fadeOut ? 1.f - static_cast<float>(i) / static_cast<float>(n) : 1.f;
    // Full mode also scales each swing by a random 0.6 to 1, so `strength` stays the upper limit.
    if (mode == ShakeRandomness::Full) amp *= 0.6f + 0.4f * u(rng);
    // The product is per component, so a zero in `strength` keeps that axis still.
    offsets.push_back(dir * strength * amp);
  }
  offsets.push_back(Vec3(0.f));
  return offsets;
}

std::vector<Vec3> PunchOffsets(const Vec3& punch, float duration, int vibrato, float elasticity) {
  elasticity = Mathf::Clamp01(elasticity);
  int n = Swings(vibrato, duration);
  std::vector<Vec3> offsets{Vec3(0.f), punch};
  // The punch itself is swing 0, so this starts at 1, and odd swings go to the opposite side. With
  // n = 5 and elasticity 1 the factors after the punch are -0.8, 0.6, -0.4 and 0.2; with
  // elasticity 0 they are all zero and the value just returns.
  for (int i = 1; i < n; ++i) {
    float amp = elasticity * (1.f - static_cast<float>(i) / static_cast<float>(n));
    offsets.push_back(punch * ((i % 2) == 1 ? -amp : amp));
  }
  offsets.push_back(Vec3(0.f));
  return offsets;
}

Tween Path(Transform& t, std::function<Vec3()> get, std::function<void(Vec3)> set,
           std::vector<Vec3> offsets, float duration, bool snapping) {
  auto core = std::make_shared<detail::PathCore>();
  core->getter = std::move(get);
  core->setter = std::move(set);
  core->offsets = std::move(offsets);
  core->snapping = snapping;
  return Register(t, std::move(core), duration);
}

Tween Rotation(Transform& t, const Vec3& euler, float d, RotateMode mode, bool local) {
  auto core = std::make_shared<detail::RotationCore>();
  core->transform = &t;
  core->local = local;
  core->mode = mode;
  // The angles are stored as given, together with the mode; nothing is worked out from the
  // transform's rotation at this point.
  core->endArg = euler;
  return Register(t, std::move(core), d);
}

}  // namespace

Tween DOMove(Transform& t, const Vec3& to, float d) {
  Transform* p = &t;
  return Value<Vec3>(
      t, [p] { return p->position(); }, [p](Vec3 v) { p->SetPosition(v); }, to, d);
}

static Tween MoveAxis(Transform& t, int axis, float to, float d) {
  Transform* p = &t;
  return Value<float>(
      t, [p, axis] { return p->position()[axis]; },
      [p, axis](float x) {
        // The whole position is read again on every write, so changes made to the other two axes
        // meanwhile are kept and tweens on different axes can run side by side.
        Vec3 v = p->position();
        v[axis] = x;
        p->SetPosition(v);
      },
      to, d);
}

Tween DOMoveX(Transform& t, float to, float d) { return MoveAxis(t, 0, to, d); }
Tween DOMoveY(Transform& t, float to, float d) { return MoveAxis(t, 1, to, d); }
Tween DOMoveZ(Transform& t, float to, float d) { return MoveAxis(t, 2, to, d); }

Tween DOLocalMove(Transform& t, const Vec3& to, float d) {
  return Field<Vec3>(t, &t.localPosition, to, d);
}

static Tween LocalMoveAxis(Transform& t, int axis, float to, float d) {
  // Points at the single component, so the other axes are never written by this tween.
  return Field<float>(t, &t.localPosition[axis], to, d);
}

Tween DOLocalMoveX(Transform& t, float to, float d) { return LocalMoveAxis(t, 0, to, d); }
Tween DOLocalMoveY(Transform& t, float to, float d) { return LocalMoveAxis(t, 1, to, d); }
Tween DOLocalMoveZ(Transform& t, float to, float d) { return LocalMoveAxis(t, 2, to, d); }

Tween DORotate(Transform& t, const Vec3& euler, float d, RotateMode mode) {
  return Rotation(t, euler, d, mode, false);
}

Tween DOLocalRotate(Transform& t, const Vec3& euler, float d, RotateMode mode) {
  return Rotation(t, euler, d, mode, true);
}

Tween DORotateQuaternion(Transform& t, const Quat& to, float d) {
  Transform* p = &t;
  return Value<Quat>(
      t, [p] { return p->rotation(); }, [p](Quat q) { p->SetRotation(q); }, to, d);
}

Tween DOLocalRotateQuaternion(Transform& t, const Quat& to, float d) {
  return Field<Quat>(t, &t.localRotation, to, d);
}

Tween DOScale(Transform& t, const Vec3& to, float d) {
  return Field<Vec3>(t, &t.localScale, to, d);
}

Tween DOScale(Transform& t, float uniform, float d) { return DOScale(t, Vec3(uniform), d); }

static Tween ScaleAxis(Transform& t, int axis, float to, float d) {
  return Field<float>(t, &t.localScale[axis], to, d);
}

Tween DOScaleX(Transform& t, float to, float d) { return ScaleAxis(t, 0, to, d); }
Tween DOScaleY(Transform& t, float to, float d) { return ScaleAxis(t, 1, to, d); }
Tween DOScaleZ(Transform& t, float to, float d) { return ScaleAxis(t, 2, to, d); }

Tween DOShakePosition(Transform& t, float duration, const Vec3& strength, int vibrato,
                      float randomness, bool snapping, bool fadeOut, ShakeRandomness mode) {
  // The offsets are drawn during this call, not when the tween starts; only the position they are
  // added to is left for the getter to read later.
  Transform* p = &t;
  return Path(
      t, [p] { return p->localPosition; }, [p](Vec3 v) { p->localPosition = v; },
      ShakeOffsets(Rng(t), duration, strength, vibrato, randomness, fadeOut, mode), duration,
      snapping);
}

Tween DOShakePosition(Transform& t, float duration, float strength, int vibrato, float randomness,
                      bool snapping, bool fadeOut, ShakeRandomness mode) {
  return DOShakePosition(t, duration, Vec3(strength), vibrato, randomness, snapping, fadeOut, mode);
}

Tween DOPunchPosition(Transform& t, const Vec3& punch, float duration, int vibrato,
                      float elasticity, bool snapping) {
  Transform* p = &t;
  return Path(
      t, [p] { return p->localPosition; }, [p](Vec3 v) { p->localPosition = v; },
      PunchOffsets(punch, duration, vibrato, elasticity), duration, snapping);
}

Tween DOPunchScale(Transform& t, const Vec3& punch, float duration, int vibrato, float elasticity) {
  Transform* p = &t;
  return Path(
      t, [p] { return p->localScale; }, [p](Vec3 v) { p->localScale = v; },
      PunchOffsets(punch, duration, vibrato, elasticity), duration, false);
}

Tween DOPunchRotation(Transform& t, const Vec3& punch, float duration, int vibrato,
                      float elasticity) {
  // The path runs over angle offsets applied on top of the start rotation, so that the rotation
  // returns exactly to its start (a round trip through Euler angles would not).
  Transform* p = &t;
  // Getter and setter are separate closures, so the start rotation lives in a shared object that
  // both can reach. The getter has to run before the first set: until then it holds the identity,
  // and the offsets would be applied to that instead of the transform's rotation.
  auto startRotation = std::make_shared<Quat>(1.f, 0.f, 0.f, 0.f);
  return Path(
      t,
      [p, startRotation] {
        *startRotation = p->localRotation;
        // The path's own start is zero angles, since the real start is kept in startRotation and
        // multiplied in by the setter.
        return Vec3(0.f);
      },
      [p, startRotation](Vec3 off) { p->localRotation = *startRotation * EulerToQuat(off); },
      PunchOffsets(punch, duration, vibrato, elasticity), duration, false);
}

}  // namespace vt
