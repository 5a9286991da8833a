#include "platform/engine/FrameClock.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "platform/engine/Time.h"

namespace vt {

double SteadyPacingTimer::Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SteadyPacingTimer::SleepUntil(double t) {
  const double left = t - Now();
  if (left > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(left));
}

bool SteadyPacingTimer::WaitForInputUntil(double t) {
  for (;;) {
    const double left = t - Now();
    if (left <= 0.0) return false;
    // The event wait counts whole milliseconds: the last fraction of one is slept through.
    const int ms = static_cast<int>(left * 1000.0);
    if (!waitForInput_ || ms < 1) {
      SleepUntil(t);
      return false;
    }
    if (waitForInput_(ms)) return true;
  }
}

PacedFrameClock::PacedFrameClock(std::unique_ptr<PacingTimer> timer)
    : timer_(timer ? std::move(timer) : std::make_unique<SteadyPacingTimer>()) {}

double PacedFrameClock::NextStep() {
  const double now = timer_->Now();
  const int fps = Time::targetFrameRate > 0 ? Time::targetFrameRate : 60;
  const double period = 1.0 / fps;
  if (started_) {
    // The loop asks for the next step as soon as the last frame is out: the time since that
    // frame's start is how long a frame takes to reach the screen (capped: a stall is no habit).
    const double shown = std::min(now - lastStart_, 0.1);
    Time::presentDelay += 0.1 * (shown - Time::presentDelay);
    work_ += 0.1 * (shown - work_);
  }
  if (!started_ || fps != fps_) {
    // The grid starts at the first frame, and again when the rate changes.
    fps_ = fps;
    origin_ = now;
    slot_ = -1;
  }
  const auto slotAt = [&](double t) {
    return static_cast<long long>(std::floor((t - origin_) / period));
  };
  const long long slot = std::max(slot_ + 1, slotAt(now));
  const double opens = origin_ + static_cast<double>(slot) * period;
  const double latest = opens + std::clamp(period - work_ - late_ - kEndMargin, 0.0, period);
  // The last frame's slot is not over: whatever comes now waits for the next one.
  if (now < opens) timer_->SleepUntil(opens);
  const bool waits = timer_->Now() < latest;
  const bool woken = waits && timer_->WaitForInputUntil(latest);
  const double start = timer_->Now();
  // How far past its time a wait ends on this machine: the start is planned that much earlier.
  if (waits && !woken) late_ += 0.1 * (std::min(start - latest, period) - late_);
  slot_ = std::max(slot, slotAt(start));
  const double dt = started_ ? start - lastStart_ : period;
  started_ = true;
  lastStart_ = start;
  return dt;
}

double HostPacedFrameClock::NextStep() {
  auto now = Clock::now();
  double dt = last_ ? std::chrono::duration<double>(now - *last_).count() : 1.0 / 60.0;
  last_ = now;
  return dt;
}

}  // namespace vt
