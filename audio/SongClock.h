// SongClock: where the playing song is, as the player hears it, smoothed over recent frames. An
// output reports its position in steps (a mixing period at a time, tens of milliseconds) and a
// frame reads it at an arbitrary moment inside a step, so following each reading would make the
// track judder and lag by half a step. Instead every frame feeds one reading (the frame's clock,
// the heard position); the clock fits a line through the readings of the last ten seconds (a long
// window: the steps average out, and the two clocks' rates, which differ by a few parts in ten
// thousand, are part of the fit) and then raises it to the upper edge of the readings: a stepped
// position is never ahead of the sound and meets it each time a period is mixed. The estimate for
// a frame is that line at the frame's time. A reading far from the line (a seek, a pause, a
// restart, a stream underrun) starts the fit over.
// Needs: nothing. Main thread only.
#pragma once

#include <array>
#include <cstddef>

namespace vt {
class AudioSource;
}  // namespace vt

class SongClock {
 public:
  static constexpr std::size_t kWindow = 600;      // readings kept: ten seconds at 60 fps
  static constexpr std::size_t kFullFit = 120;     // readings before the slope is fitted too
  static constexpr double kJumpSeconds = 0.075;    // a reading this far off starts over
  static constexpr double kSlopeTolerance = 0.02;  // a fitted rate stays within 2 % of `rate`
  static constexpr double kUpperEdge = 0.99;       // the share of readings the line stays above

  // Forgets every reading; the next Feed starts a new fit. `rate` is the expected speed of the
  // song against the frame clock (the source's pitch).
  void Reset(double rate = 1.0);
  // One reading: `now` the frame's clock (seconds), `position` the heard song position (seconds).
  void Feed(double now, double position);
  // The smoothed position at `now` (with one reading: that reading moved on at `rate`).
  double Estimate(double now) const;
  std::size_t Count() const { return count_; }

  // What the player hears of `source` now, as well as the output can tell: its reported position
  // less the output's reported latency.
  static double Heard(const vt::AudioSource& source);

 private:
  struct Reading {
    double t, p;
  };
  void Fit();

  std::array<Reading, kWindow> ring_{};
  std::array<double, kWindow> residuals_{};  // scratch for the upper edge
  std::size_t head_ = 0;                     // next slot to write
  std::size_t count_ = 0;                    // readings in the ring
  double rate_ = 1.0;
  // The fitted line: position = p0_ + slope_ × (t − t0_).
  double t0_ = 0.0, p0_ = 0.0, slope_ = 1.0;
};
