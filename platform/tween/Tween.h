// Tween: a handle to one animation (or, as the base of Sequence, to a timeline). Handles are
// values with shared ownership: copy them freely, keep them in fields, and call them after the
// animation has ended (every control then does nothing and IsActive() is false). An empty handle
// (default-constructed) behaves the same way.
//
// Settings chain (`DOLocalMoveZ(t, 5, 1).SetEase(Ease::Linear).OnComplete(fn)`) and are meant to
// be made before the tween's first step (right after creating it); a delay or a start value set
// later has no effect. A tween nested in a sequence is driven by the sequence: its own controls do
// nothing.
#pragma once

#include <functional>
#include <memory>

#include "platform/tween/TweenCore.h"

namespace vt {

class GameObject;

class Tween {
 public:
  Tween() = default;
  explicit Tween(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}

  // --- Settings -------------------------------------------------------------------------------
  Tween& SetEase(Ease ease);
  // A custom curve: progress (normally 0..1) as a function of normalised time 0..1.
  Tween& SetEase(const AnimationCurve& curve);
  // `loops` cycles in all (1 = play once), -1 = without end.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  Tween& SetDelay(float seconds);
  // The end value is an offset added to the start value.
  Tween& SetRelative(bool relative = true);
  // true: advance by unscaled time (ignores Time::timeScale).
  Tween& SetUpdate(bool unscaledTime);
  Tween& SetSnapping(bool snap = true);
  // What Tweens::Kill(target) matches (property helpers set it to the animated object).
  Tween& SetTarget(const void* target);
  // Destroying `owner` kills the tween without its completion call.
  Tween& SetOwner(GameObject* owner);

  // Start value, applied to the property at once; the tween then runs from it to its end.
  // Logs and does nothing when the value's type does not fit the tween.
  Tween& From(float v) { return FromValue(v); }
  Tween& From(double v) { return FromValue(static_cast<float>(v)); }
  Tween& From(int v) { return FromValue(v); }
  Tween& From(const Vec2& v) { return FromValue(v); }
  Tween& From(const Vec3& v) { return FromValue(v); }
  Tween& From(const Vec4& v) { return FromValue(v); }
  Tween& From(const Color& v) { return FromValue(v); }
  Tween& From(const Quat& v) { return FromValue(v); }

  // --- Callbacks (run inside the tween step, frame step 7) ---------------------------------------
  Tween& OnStart(std::function<void()> fn);         // first step, after the start value is read
  Tween& OnUpdate(std::function<void()> fn);        // after every step that moved the property
  Tween& OnStepComplete(std::function<void()> fn);  // end of every cycle
  Tween& OnComplete(std::function<void()> fn);      // the end (also through Complete())

  // --- Controls ---------------------------------------------------------------------------------
  void Play();
  void Pause();
  void TogglePause();
  // Ends the tween where it stands; no completion call unless `complete`, which first jumps to
  // the end as Complete() does.
  void Kill(bool complete = false);
  // Jumps to the end value and runs the completion call. An endless loop completes at the end of
  // the cycle it is in.
  void Complete();
  // Moves a top-level tween that has had its first step to `seconds` of its own timeline
  // (delay included) and draws it there, forwards with callbacks, as a step to that time would.
  // For a movement that follows an outside clock (the run follows the playing song). Does
  // nothing before the first step, on a nested tween or an ended one.
  void Goto(double seconds);

  // --- Queries ----------------------------------------------------------------------------------
  bool IsActive() const;    // neither killed nor completed
  bool IsPlaying() const;   // active and not paused (a delay counts as playing)
  bool IsComplete() const;  // ended by reaching its end
  float Duration(bool includeLoops = true) const;  // seconds; infinity for endless loops
  float Elapsed() const;  // seconds played, delay included (top-level tweens)
  bool valid() const { return static_cast<bool>(core_); }
  explicit operator bool() const { return valid(); }
  bool operator==(const Tween& o) const { return core_ == o.core_; }

  // For modules that build their own property helpers.
  const std::shared_ptr<detail::TweenCore>& core() const { return core_; }

 protected:
  Tween& FromValue(const TweenValue& v);
  bool Editable(const char* what) const;

  std::shared_ptr<detail::TweenCore> core_;
};

}  // namespace vt
