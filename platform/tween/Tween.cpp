/*
 * Implements the tween handle as a thin layer over a shared TweenCore, so copies of a handle steer
 * the same tween. Delay, relative mode and the From value are accepted only before the tween
 * begins, while ease, loops, snapping and callbacks can still be replaced later. The playback
 * controls ignore empty handles, dead tweens and tweens nested in a sequence, whose timeline
 * drives them.
 */
#include "platform/tween/Tween.h"

#include <limits>
#include <string>

#include "platform/engine/EngineLog.h"

namespace vt {

// An empty or dead handle is refused silently; only a change that comes too late is logged.
bool Tween::Editable(const char* what) const {
  if (!core_ || core_->dead) return false;
  if (core_->begun || core_->started) {
    EngineLog(std::string("Tween.") + what + ": the tween has already started; ignored");
    return false;
  }
  return true;
}

Tween& Tween::SetEase(Ease ease) {
  if (core_) {
    core_->ease = ease;
    // Drops a curve set earlier, so that the last SetEase call decides.
    core_->curve.reset();
  }
  return *this;
}

Tween& Tween::SetEase(const AnimationCurve& curve) {
  if (core_) core_->curve = std::make_shared<const AnimationCurve>(curve);
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (core_ && !core_->dead) {
    // Any negative count is stored as -1, meaning endless, and 0 becomes a single play: -5 gives
    // -1, 0 gives 1, 3 stays 3.
    core_->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    core_->loopType = type;
  }
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (Editable("SetDelay")) core_->delay = seconds > 0.f ? seconds : 0.f;
  return *this;
}

Tween& Tween::SetRelative(bool relative) {
  if (Editable("SetRelative")) core_->relative = relative;
  return *this;
}

Tween& Tween::SetUpdate(bool unscaledTime) {
  if (core_) core_->unscaled = unscaledTime;
  return *this;
}

Tween& Tween::SetSnapping(bool snap) {
  if (core_) core_->snapping = snap;
  return *this;
}

Tween& Tween::SetTarget(const void* target) {
  if (core_) core_->target = target;
  return *this;
}

Tween& Tween::SetOwner(GameObject* owner) {
  if (core_) core_->owner = owner;
  return *this;
}

Tween& Tween::FromValue(const TweenValue& v) {
  if (!Editable("From")) return *this;
  if (!core_->SetFrom(v)) EngineLog("Tween.From: the start value does not fit this tween; ignored");
  return *this;
}

Tween& Tween::OnStart(std::function<void()> fn) {
  if (core_) core_->Callbacks().onStart = std::move(fn);
  return *this;
}

Tween& Tween::OnUpdate(std::function<void()> fn) {
  if (core_) core_->Callbacks().onUpdate = std::move(fn);
  return *this;
}

Tween& Tween::OnStepComplete(std::function<void()> fn) {
  if (core_) core_->Callbacks().onStepComplete = std::move(fn);
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
  if (core_) core_->Callbacks().onComplete = std::move(fn);
  return *this;
}

void Tween::Play() {
  if (core_ && !core_->dead && !core_->parent) core_->playing = true;
}

void Tween::Pause() {
  if (core_ && !core_->dead && !core_->parent) core_->playing = false;
}

void Tween::TogglePause() {
  if (core_ && !core_->dead && !core_->parent) core_->playing = !core_->playing;
}

void Tween::Kill(bool complete) {
  if (!core_ || core_->dead || core_->parent) return;
  std::shared_ptr<detail::TweenCore> keep = core_;  // the completion may reset this handle
  if (complete) keep->Complete();
  keep->Kill();
}

void Tween::Complete() {
  if (!core_ || core_->dead || core_->parent) return;
  // As in Kill, this copy keeps the core alive if a completion callback resets the handle.
  std::shared_ptr<detail::TweenCore> keep = core_;
  keep->Complete();
}

void Tween::Goto(double seconds) {
  if (!core_ || core_->dead || core_->parent || !core_->begun) return;
  std::shared_ptr<detail::TweenCore> keep = core_;
  // Written as a negated test so that NaN is caught along with negative times; both go to 0.
  if (!(seconds >= 0.0)) seconds = 0.0;
  keep->localTime = seconds;
  keep->Goto(seconds, true, true);
}

bool Tween::IsActive() const { return core_ && !core_->dead; }

bool Tween::IsPlaying() const { return core_ && !core_->dead && core_->playing; }

// There is no check for a dead tween here, so the answer can still be read after the tween has
// ended.
bool Tween::IsComplete() const { return core_ && core_->completed; }

float Tween::Duration(bool includeLoops) const {
  if (!core_) return 0.f;
  if (!includeLoops) return core_->duration;
  // Only an endless tween with some length lasts forever; one of zero length falls through to
  // FullDuration().
  if (core_->loops < 0 && core_->duration > 0.f) return std::numeric_limits<float>::infinity();
  return static_cast<float>(core_->FullDuration());
}

float Tween::Elapsed() const { return core_ ? static_cast<float>(core_->localTime) : 0.f; }

}  // namespace vt
