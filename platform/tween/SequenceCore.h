// SequenceCore: a timeline of nested tweens and callbacks (internal; game code uses Sequence).
// Children start when the timeline first reaches them, so a tween appended after another starts
// from where the first one left its property. Restart loops rewind the children in reverse order
// (the earliest child's start value wins); yoyo loops run the timeline backwards; incremental
// loops shift every child by its net change per cycle.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/tween/TweenCore.h"

namespace vt::detail {

class SequenceCore : public TweenCore {
 public:
  struct Item {
    double start;  // seconds into the sequence's cycle
    std::shared_ptr<TweenCore> core;
  };

  SequenceCore() {
    isSequence_ = true;
    ownTimeline_ = true;
  }
  ~SequenceCore() override;

  // Builders; false (and a log line) when the tween cannot be nested.
  bool Insert(double at, const std::shared_ptr<TweenCore>& t, const char* what);
  bool Append(const std::shared_ptr<TweenCore>& t) { return Insert(duration, t, "Append"); }
  bool Join(const std::shared_ptr<TweenCore>& t) { return Insert(lastStart_, t, "Join"); }
  bool Prepend(const std::shared_ptr<TweenCore>& t);
  bool AppendInterval(float seconds);
  bool PrependInterval(float seconds);
  bool InsertCallback(double at, std::function<void()> fn, const char* what);

  const std::vector<Item>& items() const { return items_; }

  void Startup() override {}
  void Render(int, float) override {}
  void RenderTimeline(int loop, double pos, bool forward, bool callbacks) override;
  void Rewind() override;
  void SetIncrementCycles(int cycles) override;
  bool IsSequence() const override { return true; }
  void SilenceOwned(GameObject* obj) override;
  void ForEachNested(const std::function<void(TweenCore&)>& fn) override;
  void ReleaseCallbacks() override;
  double QuietFor() const override;

 private:
  bool CanBuild(const char* what) const;
  void Shift(double seconds);
  // Moves the timeline from `from` to `to` within one cycle, drawing the children in between.
  void Move(double from, double to, bool callbacks);
  void RewindChildren();
  void BeginCycle(int c);
  double CycleBegin(int c) const;
  double CycleEnd(int c) const;

  std::vector<Item> items_;
  double lastStart_ = 0.0;  // where the last child or interval began: Join's position
  double position_ = -1.0;  // timeline position last drawn; -1 = never
  int cycle_ = 0;
};

// A callback on a sequence's timeline: a zero-length child whose completion is the call.
class CallbackCore : public TweenCore {
 public:
  void Startup() override {}
  void Render(int, float) override {}
};

}  // namespace vt::detail
