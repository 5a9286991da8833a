/*
 * Passes each building call on a sequence handle to the shared SequenceCore, which keeps the
 * timeline and logs what it refuses. The builders reach it through seq(), so on an empty handle
 * they log a line, add nothing and still return the handle for chaining.
 */
#include "platform/tween/Sequence.h"

#include "platform/engine/EngineLog.h"
#include "platform/tween/SequenceCore.h"
#include "platform/tween/Tweens.h"

namespace vt {

Sequence Sequence::Create() {
  auto core = std::make_shared<detail::SequenceCore>();
  Tweens::Register(core);
  return Sequence(core);
}

detail::SequenceCore* Sequence::seq() const {
  if (!core_) {
    EngineLog("Sequence: empty handle (use Sequence::Create())");
    return nullptr;
  }
  // Create() is the only code here that gives a Sequence its core, and it makes a SequenceCore, so
  // the cast needs no check.
  return static_cast<detail::SequenceCore*>(core_.get());
}

Sequence& Sequence::Append(const Tween& t) {
  if (auto* s = seq()) s->Append(t.core());
  return *this;
}

Sequence& Sequence::Join(const Tween& t) {
  if (auto* s = seq()) s->Join(t.core());
  return *this;
}

Sequence& Sequence::Insert(float atSeconds, const Tween& t) {
  if (auto* s = seq()) s->Insert(atSeconds, t.core(), "Insert");
  return *this;
}

Sequence& Sequence::Prepend(const Tween& t) {
  if (auto* s = seq()) s->Prepend(t.core());
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (auto* s = seq()) s->AppendInterval(seconds);
  return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
  if (auto* s = seq()) s->PrependInterval(seconds);
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
  if (auto* s = seq()) s->InsertCallback(s->duration, std::move(fn), "AppendCallback");
  return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> fn) {
  if (auto* s = seq()) s->InsertCallback(atSeconds, std::move(fn), "InsertCallback");
  return *this;
}

Sequence& Sequence::PrependCallback(std::function<void()> fn) {
  // Nothing is shifted to make room: the callback sits at 0, behind items already placed there,
  // because Insert searches with upper_bound.
  if (auto* s = seq()) s->InsertCallback(0.0, std::move(fn), "PrependCallback");
  return *this;
}

}  // namespace vt
