#include "platform/engine/WarmupQueue.h"

#include <exception>
#include <string>

#include "platform/engine/EngineLog.h"

namespace vt {

double WarmupQueue::SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int WarmupQueue::Run(double budget) {
  if (jobs_.empty()) return 0;
  const double start = clock_();
  int ran = 0;
  do {
    // Taken off first: a job that throws is not tried again every frame.
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    ++ran;
    try {
      job();
    } catch (const std::exception& e) {
      // Only time is lost: whoever needs the result makes it when it is asked for.
      EngineLog(std::string("warm-up: a job failed (") + e.what() + "); it is made when needed");
    }
  } while (!jobs_.empty() && clock_() - start < budget);
  return ran;
}

}  // namespace vt
