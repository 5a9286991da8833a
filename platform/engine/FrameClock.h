// FrameClock: gives the app's loop the length of each frame, so the loop itself has no branches
// and keeps no state: a fixed step headless (exactly 1/60 s, the same run every time), real time
// paced to Time::targetFrameRate in a window (vsync usually paces it already). The paced clock
// also keeps Time::presentDelay: how long its frames take from the clock reading to the screen.
#pragma once

#include <chrono>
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

class PacedFrameClock : public FrameClock {
 public:
  double NextStep() override;

 private:
  using Clock = std::chrono::steady_clock;
  std::optional<Clock::time_point> last_;  // set by the first frame
};

}  // namespace vt
