// Tweens of a Transform: moves (world or local, all axes or one), rotations (Euler angles with a
// RotateMode, or to a quaternion), scales, position shakes and punches. Each helper makes the
// transform the tween's target (Tweens::Kill(&transform)) and its GameObject the owner, so
// destroying the object kills the tween without completion. Durations are in seconds of scaled
// time. Include platform/tween/Tweens.h rather than this header.
#pragma once

#include "platform/engine/Math.h"
#include "platform/tween/RotationCore.h"
#include "platform/tween/Tween.h"

namespace vt {

class Transform;

// Moves.
Tween DOMove(Transform& t, const Vec3& to, float duration);
Tween DOMoveX(Transform& t, float to, float duration);
Tween DOMoveY(Transform& t, float to, float duration);
Tween DOMoveZ(Transform& t, float to, float duration);
Tween DOLocalMove(Transform& t, const Vec3& to, float duration);
Tween DOLocalMoveX(Transform& t, float to, float duration);
Tween DOLocalMoveY(Transform& t, float to, float duration);
Tween DOLocalMoveZ(Transform& t, float to, float duration);

// Rotations by Euler angles in degrees (order as in EulerToQuat).
Tween DORotate(Transform& t, const Vec3& euler, float duration, RotateMode mode = RotateMode::Fast);
Tween DOLocalRotate(Transform& t, const Vec3& euler, float duration,
                    RotateMode mode = RotateMode::Fast);
// Rotations to a quaternion, on the shortest arc.
Tween DORotateQuaternion(Transform& t, const Quat& to, float duration);
Tween DOLocalRotateQuaternion(Transform& t, const Quat& to, float duration);

// Local scale.
Tween DOScale(Transform& t, const Vec3& to, float duration);
Tween DOScale(Transform& t, float uniform, float duration);
Tween DOScaleX(Transform& t, float to, float duration);
Tween DOScaleY(Transform& t, float to, float duration);
Tween DOScaleZ(Transform& t, float to, float duration);

enum class ShakeRandomness {
  Full,      // every swing picks a new direction within `randomness` degrees of turning back
  Harmonic,  // steadier swings: half the randomness, even amplitudes
};

// Shakes the local position: `vibrato` swings per second, each up to `strength` (world units, per
// axis) away from the start and turning by up to `randomness` degrees (0..180) from the reverse
// of the last swing; with `fadeOut` the swings shrink to nothing; with `snapping` offsets are
// whole units. The shake ends exactly where it began.
Tween DOShakePosition(Transform& t, float duration, const Vec3& strength, int vibrato = 10,
                      float randomness = 90.f, bool snapping = false, bool fadeOut = true,
                      ShakeRandomness mode = ShakeRandomness::Full);
Tween DOShakePosition(Transform& t, float duration, float strength = 1.f, int vibrato = 10,
                      float randomness = 90.f, bool snapping = false, bool fadeOut = true,
                      ShakeRandomness mode = ShakeRandomness::Full);

// Punches: out by `punch`, then `vibrato` swings per second back and forth around the start, each
// `elasticity` (0..1) times as far on the other side and shrinking, ending exactly on the start.
Tween DOPunchPosition(Transform& t, const Vec3& punch, float duration, int vibrato = 10,
                      float elasticity = 1.f, bool snapping = false);
Tween DOPunchScale(Transform& t, const Vec3& punch, float duration, int vibrato = 10,
                   float elasticity = 1.f);
// Local Euler angles in degrees.
Tween DOPunchRotation(Transform& t, const Vec3& punch, float duration, int vibrato = 10,
                      float elasticity = 1.f);

}  // namespace vt
