// WarmupQueue: work the game is about to need and keeps once done (pictures and sounds drawn by
// code and cached), done ahead of time in small slices at the end of frames that have time to
// spare. Building the play scene would otherwise draw and synthesise all of it in one frame, a
// stall of a tenth of a second in a page, where a long frame also holds up the browser's own work.
// A job that runs early only fills a cache the game would fill later with the same result, so the
// order of jobs and frames changes nothing the player sees. Main thread only.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>

namespace vt {

class WarmupQueue {
 public:
  // Seconds on a steady clock; tests give their own.
  using Clock = std::function<double()>;
  static double SteadySeconds();

  explicit WarmupQueue(Clock clock = SteadySeconds) : clock_(std::move(clock)) {}

  void Add(std::function<void()> job) { jobs_.push_back(std::move(job)); }

  // Runs jobs in the order they were added until `budget` seconds have passed since the call
  // began: always one when any is waiting (a job is never cut short), then more while time is
  // left. A job that throws is dropped with a log line; the rest go on. Returns how many ran.
  int Run(double budget);

  bool empty() const { return jobs_.empty(); }
  std::size_t pending() const { return jobs_.size(); }

 private:
  Clock clock_;
  std::deque<std::function<void()>> jobs_;
};

}  // namespace vt
