// FrameClock: gives the app's loop the length of each frame, so the loop itself has no branches
// and keeps no state: a fixed step headless (exactly 1/60 s, the same run every time), real time
// paced to Time::targetFrameRate in a window (vsync usually paces it already), or headless with
// long frames now and then. The paced clock also keeps Time::presentDelay: how long its frames
// take from the clock reading to the screen.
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

class PacedFrameClock : public FrameClock {
 public:
  double NextStep() override;

 private:
  using Clock = std::chrono::steady_clock;
  std::optional<Clock::time_point> last_;  // set by the first frame
};

}  // namespace vt
