#include "platform/tween/TweenCore.h"

#include <cmath>
#include <limits>

#include "platform/tween/Tweens.h"

namespace vt::detail {

double TweenCore::FullDuration() const {
  int n = EffectiveLoops();
  // A zero-length cycle cannot loop without end: it is over at once.
  if (n < 0) return duration > 0.f ? std::numeric_limits<double>::infinity() : delay;
  return static_cast<double>(delay) + static_cast<double>(duration) * n;
}

double TweenCore::QuietFor() const {
  if (dead || !playing) return std::numeric_limits<double>::infinity();
  // A tween's first step captures its start values; inside the delay nothing is drawn.
  if (begun && localTime + kTweenEpsilon < delay) return delay - localTime;
  return 0.0;
}

Ease TweenCore::EffectiveEase() const {
  if (ease != Ease::Unset) return ease;
  return isSequence_ ? Ease::Linear : Tweens::defaultEase;
}

bool TweenCore::Fire(std::function<void()> TweenCallbacks::*member) {
  if (Has(member)) {
    // The callback may drop the last handle to this tween, or replace or release its own
    // callbacks; keep a copy of the function alive.
    std::function<void()> copy = callbackBlock.get()->*member;
    copy();
  }
  return !dead;
}

void TweenCore::RenderTimeline(int loop, double pos, bool /*forward*/, bool /*callbacks*/) {
  // Keep in step with DrawTimeline.
  float t = duration > 0.f ? static_cast<float>(pos / duration) : 1.f;
  if (loopType == LoopType::Yoyo && (loop % 2) == 1) t = 1.f - t;
  Render(loop, t);
}

void TweenCore::Goto(double lt, bool forward, bool withCallbacks) {
  if (dead) return;
  double full = FullDuration();
  if (lt < 0.0) lt = 0.0;
  if (lt > full) lt = full;
  if (lt + kTweenEpsilon < delay) {
    // Inside the delay: a started tween (rewound by its sequence) shows its start.
    if (started) DrawTimeline(0, 0.0, forward, false);
    renderedTime = lt;
    renderedLoop = 0;
    return;
  }
  if (!started) {
    started = true;
    Startup();
    if (withCallbacks && Has(&TweenCallbacks::onStart) && !Fire(&TweenCallbacks::onStart)) return;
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
  DrawTimeline(loop, pos, forward, withCallbacks);
  if (dead) return;  // killed by a callback inside the timeline
  if (withCallbacks && Has(&TweenCallbacks::onUpdate) && !Fire(&TweenCallbacks::onUpdate)) return;
  if (withCallbacks && forward && Has(&TweenCallbacks::onStepComplete)) {
    // One call per cycle that ended in this step (capped: a huge step on a tiny cycle).
    int ended = (atEnd ? loop + 1 : loop) - previousLoop;
    for (int i = 0; i < std::min(ended, 4); ++i)
      if (!Fire(&TweenCallbacks::onStepComplete)) return;
  }
  if (atEnd && forward && !completeFired) {
    completeFired = true;
    if (!parent) {
      // Over before its completion runs: inside the callback the tween is no longer active.
      dead = true;
      completed = true;
      playing = false;
    }
    if (withCallbacks) Fire(&TweenCallbacks::onComplete);
    if (!parent) ReleaseCallbacks();
  }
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
  // Emptied, not freed: once made, the block stays with the tween (see callbackBlock).
  if (!callbackBlock) return;
  callbackBlock->onStart = nullptr;
  callbackBlock->onUpdate = nullptr;
  callbackBlock->onStepComplete = nullptr;
  callbackBlock->onComplete = nullptr;
}

void TweenCore::Rewind() {
  if (dead) return;
  if (started) DrawTimeline(0, 0.0, false, false);
  renderedTime = 0.0;
  renderedLoop = 0;
  completeFired = false;
}

}  // namespace vt::detail
