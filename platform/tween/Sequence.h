// Sequence: a tween that plays other tweens on one timeline. Append puts a tween after everything
// so far, Join starts it together with the last one added, Insert places it at a time, intervals
// add gaps, callbacks run when the timeline reaches them. A nested tween starts (reads its start
// value) when the timeline first reaches it. Build a sequence right after creating it: once it
// has had its first step nothing more can be added. Sequences default to linear easing of their
// timeline; their children keep their own eases.
#pragma once

#include "platform/tween/Tween.h"

namespace vt {

class Sequence : public Tween {
 public:
  Sequence() = default;  // empty handle
  // A new, empty sequence on the current engine's tween system; it starts at the next tween step.
  static Sequence Create();

  Sequence& Append(const Tween& t);
  Sequence& Join(const Tween& t);
  Sequence& Insert(float atSeconds, const Tween& t);
  Sequence& Prepend(const Tween& t);
  Sequence& AppendInterval(float seconds);
  Sequence& PrependInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> fn);
  Sequence& InsertCallback(float atSeconds, std::function<void()> fn);
  Sequence& PrependCallback(std::function<void()> fn);

  // The chainable settings of Tween, returning the sequence.
  Sequence& SetEase(Ease e) {
    Tween::SetEase(e);
    return *this;
  }
  Sequence& SetEase(const AnimationCurve& c) {
    Tween::SetEase(c);
    return *this;
  }
  Sequence& SetLoops(int loops, LoopType type = LoopType::Restart) {
    Tween::SetLoops(loops, type);
    return *this;
  }
  Sequence& SetDelay(float s) {
    Tween::SetDelay(s);
    return *this;
  }
  Sequence& SetUpdate(bool unscaledTime) {
    Tween::SetUpdate(unscaledTime);
    return *this;
  }
  Sequence& SetTarget(const void* t) {
    Tween::SetTarget(t);
    return *this;
  }
  Sequence& SetOwner(GameObject* o) {
    Tween::SetOwner(o);
    return *this;
  }
  Sequence& OnStart(std::function<void()> fn) {
    Tween::OnStart(std::move(fn));
    return *this;
  }
  Sequence& OnUpdate(std::function<void()> fn) {
    Tween::OnUpdate(std::move(fn));
    return *this;
  }
  Sequence& OnStepComplete(std::function<void()> fn) {
    Tween::OnStepComplete(std::move(fn));
    return *this;
  }
  Sequence& OnComplete(std::function<void()> fn) {
    Tween::OnComplete(std::move(fn));
    return *this;
  }

 private:
  explicit Sequence(std::shared_ptr<detail::TweenCore> core) : Tween(std::move(core)) {}
  detail::SequenceCore* seq() const;
};

}  // namespace vt
