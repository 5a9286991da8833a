// The tween library: animations of one property over a duration, sequences of them, and the
// transform helpers (TransformTweens.h). Include this header for all of it.
//
// Rules the game relies on (each one is tested):
//  - Nothing moves before the next tween step (frame step 7). At its first step a tween reads the
//    property's value as its start, unless From(value) gave a start value: that one is applied to
//    the property at once, in the call.
//  - The first step already advances by that frame's delta time; a tween of d seconds ends in the
//    step where its played time reaches d, and it ends exactly on its target value.
//  - A zero-length tween applies its target at the next tween step (an object "placed at once").
//  - Kill() never runs the completion callback; Complete() jumps to the end and runs it.
//  - Callbacks run inside the tween step. Tweens they create start at the next frame's step.
//  - A tween whose owner GameObject is destroyed is killed without completion (transform helpers
//    make the transform's object the owner; Tweens::To takes an optional owner).
//  - Tweens::Kill(target) kills every top-level tween of that target; tweens nested in a sequence
//    belong to the sequence.
//  - The default ease is Tweens::defaultEase (OutQuad); sequences default to Linear.
//
// Other modules add helpers for their own properties on top of Tweens::To, e.g.
//   Tween DOFade(Image& img, float to, float d) {
//     return Tweens::To<float>([&img] { return img.alpha; }, [&img](float a) { img.alpha = a; },
//                              to, d, &img, img.gameObject);
//   }
#pragma once

#include <functional>
#include <memory>
#include <type_traits>

#include "platform/tween/Ease.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenSystem.h"
#include "platform/tween/ValueCore.h"

namespace vt {

namespace Tweens {

// The ease of tweens that name none.
inline Ease defaultEase = Ease::OutQuad;

// Registers a core with the tween system of the owner's engine (or the current engine) and
// returns its handle. Helper modules that write their own cores use this; without any engine the
// tween never runs and a line is logged.
Tween Register(std::shared_ptr<detail::TweenCore> core);

// The generic tween: `getter` is read once at the first step (unless From() gives the start),
// `setter` is called with every new value. T is float, double, int, Vec2, Vec3, Vec4, Color or
// Quat (rotations interpolate on the shortest arc). Int values round to the nearest whole number.
template <class T>
Tween To(std::type_identity_t<std::function<T()>> getter,
         std::type_identity_t<std::function<void(T)>> setter, T endValue, float duration,
         const void* target = nullptr, GameObject* owner = nullptr) {
  auto core = std::make_shared<detail::ValueCore<T>>();
  core->getter = std::move(getter);
  core->setter = std::move(setter);
  core->endArg = endValue;
  core->duration = duration > 0.f ? duration : 0.f;
  core->target = target;
  core->owner = owner;
  return Register(std::move(core));
}

// An integer counter from `from` to `to`; `onValue` gets the running whole number at every step
// (it is not called before the first step).
Tween Count(int from, int to, float duration, std::function<void(int)> onValue,
            const void* target = nullptr, GameObject* owner = nullptr);

// A call after `delay` seconds of tween time (a tween without a property).
Tween DelayedCall(float delay, std::function<void()> fn, GameObject* owner = nullptr);

// Kills the top-level tweens of `target` (any pointer given as a tween's target); with
// `complete`, each first jumps to its end and runs its completion. Returns how many.
int Kill(const void* target, bool complete = false);
// Kills the tweens owned by `obj` or targeting it.
int Kill(GameObject* obj, bool complete = false);
void KillAll(bool complete = false);
bool IsTweening(const void* target);
// Active top-level tweens and sequences (nested ones count with their sequence).
int ActiveCount();
int PlayingCount();

}  // namespace Tweens
}  // namespace vt

#include "platform/tween/TransformTweens.h"
