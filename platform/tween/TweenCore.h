// TweenCore: the shared state behind every tween handle (internal to the tween library; game code
// uses Tween and Sequence). A core is a timeline of `delay + duration × loops` seconds driven by
// Goto(local time); subclasses say what a point of the timeline means for their property
// (ValueCore, RotationCore, PathCore) or for their children (SequenceCore).
#pragma once

#include <functional>
#include <memory>
#include <variant>

#include "platform/engine/Math.h"
#include "platform/tween/AnimationCurve.h"
#include "platform/tween/Ease.h"

namespace vt {

class GameObject;

enum class LoopType {
  Restart,      // every cycle starts over from the start value
  Yoyo,         // every other cycle runs backwards
  Incremental,  // every cycle continues from where the last one ended
};

// A start value handed to Tween::From; converted to the tween's own type where that makes sense
// (int <-> float, a scalar to every component of a vector).
using TweenValue = std::variant<float, int, Vec2, Vec3, Vec4, Color, Quat>;

namespace detail {

class SequenceCore;

// Time comparisons absorb the rounding of summed float frame steps (30 × 1/60 s is 0.5 s).
constexpr double kTweenEpsilon = 1e-6;

struct TweenCallbacks {
  std::function<void()> onStart, onUpdate, onStepComplete, onComplete;
};

class TweenCore {
 public:
  TweenCore() = default;
  TweenCore(const TweenCore&) = delete;
  TweenCore& operator=(const TweenCore&) = delete;
  virtual ~TweenCore() = default;

  // Fields are grouped by use rather than by meaning: what every step reads comes first, so a
  // step touches as few cache lines of each tween as it can, and the callbacks (most tweens have
  // none) live in a block of their own.

  // State.
  bool dead = false;           // killed or completed: inert for good
  bool completed = false;      // ended by reaching its end (dead too)
  bool playing = true;         // false while paused
  bool started = false;        // start values captured
  bool begun = false;          // had its first step (too late to join a sequence)
  bool completeFired = false;  // the end was reached in the current pass of the parent

  // Settings.
  bool unscaled = false;  // advance by unscaled time
  bool relative = false;  // the end value is an offset from the start value
  bool snapping = false;  // round values to whole numbers

 protected:
  bool isSequence_ = false;   // IsSequence(), without the virtual call on every step
  bool ownTimeline_ = false;  // RenderTimeline is overridden

 public:
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::Unset;
  int loops = 1;         // cycles; -1 = without end
  float duration = 0.f;  // seconds per cycle
  float delay = 0.f;     // seconds before the first cycle

  // State.
  int renderedLoop = 0;
  SequenceCore* parent = nullptr;  // set while nested in a sequence
  double localTime = 0.0;          // seconds advanced so far, delay included (top-level tweens)
  double renderedTime = -1.0;      // local time last drawn; -1 = never

  // Settings.
  std::shared_ptr<const AnimationCurve> curve;  // replaces `ease` when set
  // Made by Callbacks() when the first one is set; once made it stays until the tween goes.
  std::unique_ptr<TweenCallbacks> callbackBlock;
  const void* target = nullptr;  // what Tweens::Kill(target) matches
  GameObject* owner = nullptr;   // destroying it kills the tween without completion

  TweenCallbacks& Callbacks() {
    if (!callbackBlock) callbackBlock = std::make_unique<TweenCallbacks>();
    return *callbackBlock;
  }

  int EffectiveLoops() const {  // nested infinite loops count as one cycle
    if (loops < 0) return parent ? 1 : -1;
    return loops < 1 ? 1 : loops;
  }
  double FullDuration() const;  // delay + duration × loops; infinity for endless top-level loops
  // Eased progress for normalised time t.
  float Progress(float t) const {
    if (curve && !curve->empty()) {
      // A curve is free to overshoot, but the end points stay pinned to the tween's values.
      if (!(t > 0.f)) return 0.f;
      if (t >= 1.f) return 1.f;
      return curve->Evaluate(t);
    }
    return EaseValue(ease != Ease::Unset ? ease : EffectiveEase(), t);
  }
  Ease EffectiveEase() const;

  // Draws the tween at local time `lt` (delay included). `forward` says which way the parent's
  // timeline runs; completion callbacks only fire forwards and only with `withCallbacks`.
  void Goto(double lt, bool forward, bool withCallbacks);
  // Top-level control.
  void Advance(float dt) {
    if (dead || !playing || parent) return;
    begun = true;
    localTime += dt;
    if (localTime + kTweenEpsilon < delay) return;
    Goto(localTime, true, true);
  }
  void Complete();
  void Kill();
  // Back to the start (for a sequence restarting its cycle): draws the start value if the tween
  // had started, without callbacks, and arms the completion again.
  virtual void Rewind();

  // The property.
  virtual void Startup() = 0;
  // Draw cycle `loop` at normalised time `t` (0..1, already mirrored for yoyo cycles).
  virtual void Render(int loop, float t) = 0;
  // Sequences move their children instead; the default calls Render. A class that overrides it
  // sets ownTimeline_ in its constructor (the step calls it only then, saving a virtual call).
  virtual void RenderTimeline(int loop, double pos, bool forward, bool callbacks);
  virtual bool SetFrom(const TweenValue&) { return false; }
  // Incremental sequence loops: the whole tween is shifted by `cycles` times its net change.
  virtual void SetIncrementCycles(int /*cycles*/) {}
  virtual bool IsSequence() const { return false; }
  // Silences nested tweens owned by a destroyed object (sequences only).
  virtual void SilenceOwned(GameObject* /*obj*/) {}
  virtual void ForEachNested(const std::function<void(TweenCore&)>& /*fn*/) {}
  // Drops the callbacks of an ended tween (they may hold handles that would keep it alive).
  virtual void ReleaseCallbacks();
  // Seconds of the tween's own time (scaled or unscaled, as it advances) that its next steps may
  // skip without anything changing: the rest of its delay, a paused tween's forever, a
  // sequence's gap between children. 0 when every step counts. What an idle frame loop may sleep
  // through (top-level tweens; an answer for a nested one means nothing).
  virtual double QuietFor() const;

 protected:
  // Runs the callback `member` if it is set; true when the tween is still alive afterwards.
  bool Fire(std::function<void()> TweenCallbacks::*member);
  bool Has(std::function<void()> TweenCallbacks::*member) const {
    return callbackBlock && static_cast<bool>(callbackBlock.get()->*member);
  }

 private:
  // RenderTimeline, without the virtual call for the tweens that keep the default.
  void DrawTimeline(int loop, double pos, bool forward, bool withCallbacks) {
    if (ownTimeline_) {
      RenderTimeline(loop, pos, forward, withCallbacks);
      return;
    }
    float t = duration > 0.f ? static_cast<float>(pos / duration) : 1.f;
    if (loopType == LoopType::Yoyo && (loop % 2) == 1) t = 1.f - t;
    Render(loop, t);
  }
};

// Arithmetic for the types a tween can animate. Lerp is exact at 0 and 1 and extrapolates beyond
// them (eases and curves that overshoot).
template <class T>
struct TweenMath {
  static T Lerp(const T& a, const T& b, float e) {
    return e == 0.f ? a : e == 1.f ? b : a + (b - a) * e;
  }
  static T Add(const T& a, const T& b) { return a + b; }
  static T Sub(const T& a, const T& b) { return a - b; }
  static T Times(const T& a, int k) { return a * static_cast<float>(k); }
  static T Snap(const T& a) { return glm::round(a); }
};
template <>
struct TweenMath<float> {
  static float Lerp(float a, float b, float e) {
    return e == 0.f ? a : e == 1.f ? b : a + (b - a) * e;
  }
  static float Add(float a, float b) { return a + b; }
  static float Sub(float a, float b) { return a - b; }
  static float Times(float a, int k) { return a * static_cast<float>(k); }
  static float Snap(float a) { return std::round(a); }
};
template <>
struct TweenMath<double> {
  static double Lerp(double a, double b, float e) {
    return e == 0.f ? a : e == 1.f ? b : a + (b - a) * e;
  }
  static double Add(double a, double b) { return a + b; }
  static double Sub(double a, double b) { return a - b; }
  static double Times(double a, int k) { return a * k; }
  static double Snap(double a) { return std::round(a); }
};
template <>
struct TweenMath<int> {
  // Counters move in whole numbers, rounded to the nearest.
  static int Lerp(int a, int b, float e) {
    if (e == 0.f) return a;
    if (e == 1.f) return b;
    return static_cast<int>(std::lround(a + (static_cast<double>(b) - a) * e));
  }
  static int Add(int a, int b) { return a + b; }
  static int Sub(int a, int b) { return a - b; }
  static int Times(int a, int k) { return a * k; }
  static int Snap(int a) { return a; }
};
template <>
struct TweenMath<Color> {
  static Color Lerp(const Color& a, const Color& b, float e) {
    if (e == 0.f) return a;
    if (e == 1.f) return b;
    return Color(a.r + (b.r - a.r) * e, a.g + (b.g - a.g) * e, a.b + (b.b - a.b) * e,
                 a.a + (b.a - a.a) * e);
  }
  static Color Add(const Color& a, const Color& b) {
    return Color(a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a);
  }
  static Color Sub(const Color& a, const Color& b) {
    return Color(a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a);
  }
  static Color Times(const Color& a, int k) {
    float f = static_cast<float>(k);
    return Color(a.r * f, a.g * f, a.b * f, a.a * f);
  }
  static Color Snap(const Color& a) { return a; }
};
template <>
struct TweenMath<Quat> {
  // Rotations interpolate on the shortest arc; they do not accumulate over cycles.
  static Quat Lerp(const Quat& a, const Quat& b, float e) {
    return e == 0.f ? a : e == 1.f ? b : glm::slerp(a, b, e);
  }
  static Quat Add(const Quat& a, const Quat&) { return a; }
  static Quat Sub(const Quat&, const Quat&) { return Quat(1.f, 0.f, 0.f, 0.f); }
  static Quat Times(const Quat& a, int) { return a; }
  static Quat Snap(const Quat& a) { return a; }
};

// Converts a From() value to T; false when the types cannot match.
template <class T>
bool ConvertTweenValue(const TweenValue& v, T& out) {
  if (const T* p = std::get_if<T>(&v)) {
    out = *p;
    return true;
  }
  if constexpr (std::is_arithmetic_v<T>) {
    if (auto* f = std::get_if<float>(&v)) {
      out = std::is_integral_v<T> ? static_cast<T>(std::lround(*f)) : static_cast<T>(*f);
      return true;
    }
    if (auto* i = std::get_if<int>(&v)) {
      out = static_cast<T>(*i);
      return true;
    }
  } else if constexpr (std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> ||
                       std::is_same_v<T, Vec4>) {
    if (auto* f = std::get_if<float>(&v)) {
      out = T(*f);
      return true;
    }
    if (auto* i = std::get_if<int>(&v)) {
      out = T(static_cast<float>(*i));
      return true;
    }
  }
  return false;
}

}  // namespace detail
}  // namespace vt
