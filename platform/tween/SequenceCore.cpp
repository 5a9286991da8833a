#include "platform/tween/SequenceCore.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/EngineLog.h"

namespace vt::detail {

bool SequenceCore::CanBuild(const char* what) const {
  if (dead) {
    EngineLog(std::string("Sequence.") + what + ": the sequence is no longer active");
    return false;
  }
  if (begun) {
    EngineLog(std::string("Sequence.") + what + ": the sequence has already started playing");
    return false;
  }
  return true;
}

bool SequenceCore::Insert(double at, const std::shared_ptr<TweenCore>& t, const char* what) {
  if (!CanBuild(what)) return false;
  if (!t) {
    EngineLog(std::string("Sequence.") + what + ": empty tween handle");
    return false;
  }
  if (t.get() == this || t->parent || t->begun || t->dead) {
    EngineLog(std::string("Sequence.") + what +
              ": the tween is already nested, has already started or is no longer active");
    return false;
  }
  if (at < 0.0) at = 0.0;
  t->parent = this;
  auto it = std::upper_bound(items_.begin(), items_.end(), at,
                             [](double v, const Item& i) { return v < i.start; });
  items_.insert(it, Item{at, t});
  duration = static_cast<float>(std::max<double>(duration, at + t->FullDuration()));
  lastStart_ = at;
  return true;
}

void SequenceCore::Shift(double seconds) {
  for (Item& i : items_) i.start += seconds;
  duration = static_cast<float>(duration + seconds);
}

bool SequenceCore::Prepend(const std::shared_ptr<TweenCore>& t) {
  if (!CanBuild("Prepend")) return false;
  if (!t || t.get() == this || t->parent || t->begun || t->dead) return Insert(0.0, t, "Prepend");
  Shift(t->FullDuration());
  return Insert(0.0, t, "Prepend");
}

bool SequenceCore::AppendInterval(float seconds) {
  if (!CanBuild("AppendInterval")) return false;
  lastStart_ = duration;
  duration = std::max(0.f, duration + seconds);
  return true;
}

bool SequenceCore::PrependInterval(float seconds) {
  if (!CanBuild("PrependInterval")) return false;
  Shift(std::max(0.f, seconds));
  return true;
}

bool SequenceCore::InsertCallback(double at, std::function<void()> fn, const char* what) {
  auto cb = std::make_shared<CallbackCore>();
  cb->Callbacks().onComplete = std::move(fn);
  double keep = lastStart_;
  bool ok = Insert(at, cb, what);
  lastStart_ = keep;  // a callback takes no time: Join still joins the last tween
  return ok;
}

double SequenceCore::CycleBegin(int c) const {
  return (loopType == LoopType::Yoyo && (c % 2) == 1) ? duration : 0.0;
}

double SequenceCore::CycleEnd(int c) const {
  return (loopType == LoopType::Yoyo && (c % 2) == 1) ? 0.0 : duration;
}

void SequenceCore::Move(double from, double to, bool callbacks) {
  if (to >= from) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
      Item& it = items_[i];
      if (it.start > to + kTweenEpsilon) break;
      TweenCore& c = *it.core;
      if (c.dead) continue;
      double full = c.FullDuration();
      double target = std::clamp(to - it.start, 0.0, full);
      bool reachedEnd = target + kTweenEpsilon >= full;
      if (c.renderedTime == target && (!reachedEnd || c.completeFired)) continue;
      // No extra reference needed: items are never removed, so items_ keeps the child alive
      // through its callbacks (and `it` is not used after them).
      c.Goto(target, true, callbacks);
      if (dead) return;
    }
  } else {
    for (std::size_t i = items_.size(); i-- > 0;) {
      Item& it = items_[i];
      if (it.start > from + kTweenEpsilon) continue;
      TweenCore& c = *it.core;
      if (c.dead) continue;
      double target = std::clamp(to - it.start, 0.0, c.FullDuration());
      if (c.renderedTime == target) continue;
      c.Goto(target, false, callbacks);
      if (dead) return;
    }
  }
  position_ = to;
}

void SequenceCore::RewindChildren() {
  for (std::size_t i = items_.size(); i-- > 0;) items_[i].core->Rewind();
  position_ = 0.0;
}

void SequenceCore::BeginCycle(int c) {
  cycle_ = c;
  if (loopType == LoopType::Restart) {
    RewindChildren();
  } else if (loopType == LoopType::Incremental) {
    for (Item& i : items_) i.core->SetIncrementCycles(c);
    RewindChildren();
  }
  // Yoyo: the timeline simply turns around where it stands.
}

void SequenceCore::RenderTimeline(int loop, double pos, bool forward, bool callbacks) {
  double d = duration;
  double s = pos;
  if (d > 0.0) {
    Ease e = EffectiveEase();
    if (e != Ease::Linear || curve) s = d * Progress(static_cast<float>(pos / d));
  }
  if (loopType == LoopType::Yoyo && (loop % 2) == 1) s = d - s;

  if (position_ < 0.0) {
    // First draw: everything up to here is reached for the first time.
    cycle_ = 0;
    Move(-1.0, loop == 0 ? s : CycleEnd(0), callbacks);
    if (loop == 0 || dead) return;
  }
  if (loop <= cycle_) {
    cycle_ = loop;
    Move(position_, s, callbacks && forward);
    return;
  }
  int from = cycle_;
  Move(position_, CycleEnd(from), callbacks);
  if (dead) return;
  for (int c = from + 1; c <= loop; ++c) {
    BeginCycle(c);
    if (dead) return;
    position_ = CycleBegin(c);
    // Whole cycles skipped inside one step are played through, but only a few of them.
    if (c < loop && loop - from <= 3) {
      Move(position_, CycleEnd(c), callbacks);
      if (dead) return;
    }
  }
  Move(position_, s, callbacks);
}

double SequenceCore::QuietFor() const {
  double q = TweenCore::QuietFor();
  if (q > 0.0 || !begun || position_ < 0.0) return q;
  // Only the plain timeline is worked out: eased, mirrored or shifting cycles, and a callback on
  // every step, count as busy.
  int n = EffectiveLoops();
  if ((n != 1 && loopType != LoopType::Restart) || EffectiveEase() != Ease::Linear || curve ||
      Has(&TweenCallbacks::onUpdate) || duration <= 0.f)
    return 0.0;
  double e = localTime - delay;
  if (n > 0 && e + kTweenEpsilon >= static_cast<double>(duration) * n) return 0.0;
  double pos = std::fmod(e, static_cast<double>(duration));
  // The cycle's end starts the next cycle (children back at their start) or completes.
  double quiet = duration - pos;
  for (const Item& it : items_) {
    if (it.start > pos + kTweenEpsilon) {
      quiet = std::min(quiet, it.start - pos);  // the next child to begin
      break;
    }
    if (!it.core->dead && pos + kTweenEpsilon < it.start + it.core->FullDuration())
      return 0.0;  // a child under way
  }
  return std::max(0.0, quiet);
}

void SequenceCore::Rewind() {
  if (dead) return;
  RewindChildren();
  cycle_ = 0;
  renderedTime = 0.0;
  renderedLoop = 0;
  completeFired = false;
}

void SequenceCore::SetIncrementCycles(int cycles) {
  for (Item& i : items_) i.core->SetIncrementCycles(cycles);
}

void SequenceCore::SilenceOwned(GameObject* obj) {
  for (Item& i : items_) {
    if (i.core->owner == obj) i.core->dead = true;
    i.core->SilenceOwned(obj);
  }
}

void SequenceCore::ForEachNested(const std::function<void(TweenCore&)>& fn) {
  for (Item& i : items_) {
    fn(*i.core);
    i.core->ForEachNested(fn);
  }
}

}  // namespace vt::detail

namespace vt::detail {

void SequenceCore::ReleaseCallbacks() {
  // The sequence has ended: so have its children, for anyone still holding their handles.
  TweenCore::ReleaseCallbacks();
  for (Item& i : items_) {
    i.core->dead = true;
    i.core->playing = false;
    i.core->ReleaseCallbacks();
  }
}

SequenceCore::~SequenceCore() {
  for (Item& i : items_) i.core->dead = true;
}

}  // namespace vt::detail
