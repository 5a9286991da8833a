// FrameClock: gives the app's loop the length of each frame, so the loop itself has no branches
// and keeps no state: a fixed step headless (exactly 1/60 s, the same run every time), real time
// paced to Time::targetFrameRate in a window (vsync usually paces it already), or headless with
// long frames now and then. The paced clock also keeps Time::presentDelay: how long its frames
// take from the clock reading to the screen.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace vt {

class FrameClock {
 public:
  virtual ~FrameClock() = default;
  // Seconds since the previous frame; a pacing clock waits first when the frame came early.
  virtual double NextStep() = 0;
};

class FixedFrameClock : public FrameClock {
 public:
  explicit FixedFrameClock(double step) : step_(step) {}
  double NextStep() override { return step_; }

 private:
  double step_;
};

// Fixed steps, except that every `every`-th frame lasts `hitch` seconds: a slow device's long
// frames, reproducibly (--hitch).
class HitchFrameClock : public FrameClock {
 public:
  HitchFrameClock(double step, double hitch, int every)
      : step_(step), hitch_(hitch), every_(every > 0 ? every : 1) {}
  double NextStep() override { return ++frames_ % every_ == 0 ? hitch_ : step_; }

 private:
  double step_, hitch_;
  long long every_;
  long long frames_ = 0;
};

// Real time with the pacing left to the host: a browser calls each frame on its own display's
// beat, and waiting there would only hold up the page.
class HostPacedFrameClock : public FrameClock {
 public:
  double NextStep() override;

 private:
  using Clock = std::chrono::steady_clock;
  std::optional<Clock::time_point> last_;
};

// What the paced clock reads and waits with: the steady clock, a plain sleep, and a wait that
// ends early when input comes. Tests give it a clock of their own, so pacing is checked slot by
// slot without real time passing.
class PacingTimer {
 public:
  virtual ~PacingTimer() = default;
  virtual double Now() = 0;  // seconds
  // Waits until `t`, whatever arrives meanwhile.
  virtual void SleepUntil(double t) = 0;
  // Waits until `t` or until input is waiting, whichever comes first; true when input ended it.
  virtual bool WaitForInputUntil(double t) = 0;
};

// The real timer. `waitForInput(ms)` blocks at most `ms` milliseconds and says whether input is
// waiting (a window's event wait); without one every wait is a plain sleep.
class SteadyPacingTimer : public PacingTimer {
 public:
  explicit SteadyPacingTimer(std::function<bool(int ms)> waitForInput = {})
      : waitForInput_(std::move(waitForInput)) {}
  double Now() override;
  void SleepUntil(double t) override;
  bool WaitForInputUntil(double t) override;

 private:
  std::function<bool(int ms)> waitForInput_;
};

// Real time in slots of 1 / Time::targetFrameRate s on a grid fixed at the first frame: at most
// one frame starts in each slot, so the rate never exceeds the target and the grid never drifts
// however long a sleep overshoots. Within its slot a frame starts as late as still lets it end
// before the slot does (its length and the waits' overshoot are learnt as it goes), or at once
// when input comes first: a drag is read the moment it arrives instead of at the next tick.
// Input that comes while a slot's frame is already done starts the next slot's frame as that
// slot opens. A frame late past whole slots runs in the slot it starts in; the missed ones are
// not made up.
// Each step is the real time from the last frame's start to this one's, which is what the run's
// song clock is fitted against.
class PacedFrameClock : public FrameClock {
 public:
  explicit PacedFrameClock(std::unique_ptr<PacingTimer> timer = nullptr);
  double NextStep() override;

  // Kept free at a slot's end when a frame starts by default: the spread of frame lengths.
  static constexpr double kEndMargin = 0.0015;  // seconds

 private:
  std::unique_ptr<PacingTimer> timer_;
  bool started_ = false;
  int fps_ = 0;
  double origin_ = 0.0;     // start of slot 0
  long long slot_ = 0;      // slot of the last frame
  double lastStart_ = 0.0;  // when the last frame started
  double work_ = 0.0;       // a frame's length, smoothed
  double late_ = 0.0;       // how late a wait ends, smoothed
};

}  // namespace vt
