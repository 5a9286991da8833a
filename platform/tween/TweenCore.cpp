#include "platform/tween/TweenCore.h"

#include <cmath>
#include <limits>

#include "platform/tween/Tweens.h"

namespace vt::detail {

int TweenCore::EffectiveLoops() const {
  if (loops < 0) return parent ? 1 : -1;
  return loops < 1 ? 1 : loops;
}

double TweenCore::FullDuration() const {
  int n = EffectiveLoops();
  // A zero-length cycle cannot loop without end: it is over at once.
  if (n < 0) return duration > 0.f ? std::numeric_limits<double>::infinity() : delay;
  return static_cast<double>(delay) + static_cast<double>(duration) * n;
}

Ease TweenCore::EffectiveEase() const {
  if (ease != Ease::Unset) return ease;
  return isSequence_ ? Ease::Linear : Tweens::defaultEase;
}

float TweenCore::Progress(float t) const {
  if (curve && !curve->empty()) {
    // A curve is free to overshoot, but the end points stay pinned to the tween's values.
    if (!(t > 0.f)) return 0.f;
    if (t >= 1.f) return 1.f;
    return curve->Evaluate(t);
  }
  return EaseValue(EffectiveEase(), t);
}

bool TweenCore::Fire(const std::function<void()>& fn) {
  if (fn) {
    // The callback may drop the last handle to this tween; keep a copy of the function alive.
    std::function<void()> copy = fn;
    copy();
  }
  return !dead;
}

void TweenCore::RenderTimeline(int loop, double pos, bool /*forward*/, bool /*callbacks*/) {
  float t = duration > 0.f ? static_cast<float>(pos / duration) : 1.f;
  if (loopType == LoopType::Yoyo && (loop % 2) == 1) t = 1.f - t;
  Render(loop, t);
}

void TweenCore::Goto(double lt, bool forward, bool callbacks) {
  if (dead) return;
  double full = FullDuration();
  if (lt < 0.0) lt = 0.0;
  if (lt > full) lt = full;
  if (lt + kTweenEpsilon < delay) {
    // Inside the delay: a started tween (rewound by its sequence) shows its start.
    if (started) RenderTimeline(0, 0.0, forward, false);
    renderedTime = lt;
    renderedLoop = 0;
    return;
  }
  if (!started) {
    started = true;
    Startup();
    if (callbacks && onStart && !Fire(onStart)) return;
  }
  bool atEnd = lt + kTweenEpsilon >= full;
  int n = EffectiveLoops();
  int loop = 0;
  double pos = 0.0;
  double e = std::max(0.0, lt - delay);
  if (atEnd) {
    loop = (n < 0 ? 1 : n) - 1;
    pos = duration;
  } else if (duration > 0.f) {
    // Time only moves on, mostly within the cycle drawn last: avoid the division when it does.
    double d = duration;
    loop = n == 1 ? 0 : renderedLoop;
    if (e < loop * d || e >= (loop + 1) * d) loop = static_cast<int>(std::floor(e / d));
    pos = e - loop * d;
  }
  int previousLoop = renderedLoop;
  renderedTime = lt;
  renderedLoop = loop;
  RenderTimeline(loop, pos, forward, callbacks);
  if (dead) return;  // killed by a callback inside the timeline
  if (callbacks && onUpdate && !Fire(onUpdate)) return;
  if (callbacks && forward && onStepComplete) {
    // One call per cycle that ended in this step (capped: a huge step on a tiny cycle).
    int ended = (atEnd ? loop + 1 : loop) - previousLoop;
    for (int i = 0; i < std::min(ended, 4); ++i)
      if (!Fire(onStepComplete)) return;
  }
  if (atEnd && forward && !completeFired) {
    completeFired = true;
    if (!parent) {
      // Over before its completion runs: inside the callback the tween is no longer active.
      dead = true;
      completed = true;
      playing = false;
    }
    if (callbacks) Fire(onComplete);
    if (!parent) ReleaseCallbacks();
  }
}

void TweenCore::Advance(float dt) {
  if (dead || !playing || parent) return;
  begun = true;
  localTime += dt;
  if (localTime + kTweenEpsilon < delay) return;
  Goto(localTime, true, true);
}

void TweenCore::Complete() {
  if (dead || parent) return;
  begun = true;
  // An endless loop completes at the end of the cycle it is in.
  if (loops < 0) loops = started ? renderedLoop + 1 : 1;
  localTime = FullDuration();
  Goto(localTime, true, true);
}

void TweenCore::Kill() {
  if (dead) return;
  dead = true;
  playing = false;
  ReleaseCallbacks();
}

void TweenCore::ReleaseCallbacks() {
  onStart = nullptr;
  onUpdate = nullptr;
  onStepComplete = nullptr;
  onComplete = nullptr;
}

void TweenCore::Rewind() {
  if (dead) return;
  if (started) RenderTimeline(0, 0.0, false, false);
  renderedTime = 0.0;
  renderedLoop = 0;
  completeFired = false;
}

}  // namespace vt::detail
