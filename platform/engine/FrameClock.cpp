#include "platform/engine/FrameClock.h"

#include <algorithm>
#include <thread>

#include "platform/engine/Time.h"

namespace vt {

double PacedFrameClock::NextStep() {
  auto now = Clock::now();
  if (!last_) last_ = now;
  // The loop asks for the next step as soon as the last frame is out: the time since that
  // frame's reading is how long a frame takes to reach the screen (capped: a stall is no habit).
  const double shown = std::chrono::duration<double>(now - *last_).count();
  Time::presentDelay += 0.1 * (std::min(shown, 0.1) - Time::presentDelay);
  int fps = Time::targetFrameRate > 0 ? Time::targetFrameRate : 60;
  auto frame = std::chrono::duration<double>(1.0 / fps);
  if (now - *last_ < frame) std::this_thread::sleep_for(frame - (now - *last_));
  now = Clock::now();
  double dt = std::chrono::duration<double>(now - *last_).count();
  last_ = now;
  return dt;
}

double HostPacedFrameClock::NextStep() {
  auto now = Clock::now();
  double dt = last_ ? std::chrono::duration<double>(now - *last_).count() : 1.0 / 60.0;
  last_ = now;
  return dt;
}

}  // namespace vt
