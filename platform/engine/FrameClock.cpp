#include "platform/engine/FrameClock.h"

#include <thread>

#include "platform/engine/Time.h"

namespace vt {

double PacedFrameClock::NextStep() {
  auto now = Clock::now();
  if (!last_) last_ = now;
  int fps = Time::targetFrameRate > 0 ? Time::targetFrameRate : 60;
  auto frame = std::chrono::duration<double>(1.0 / fps);
  if (now - *last_ < frame) std::this_thread::sleep_for(frame - (now - *last_));
  now = Clock::now();
  double dt = std::chrono::duration<double>(now - *last_).count();
  last_ = now;
  return dt;
}

}  // namespace vt
