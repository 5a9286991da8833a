#include "audio/SongClock.h"

#include <algorithm>
#include <cmath>

#include "platform/sound/AudioSource.h"

double SongClock::Heard(const vt::AudioSource& source) {
  return source.time() - source.backend().OutputLatency();
}

void SongClock::Reset(double rate) {
  head_ = 0;
  count_ = 0;
  rate_ = rate > 0.0 ? rate : 1.0;
  t0_ = p0_ = 0.0;
  slope_ = rate_;
}

void SongClock::Feed(double now, double position) {
  if (count_ > 0 && std::abs(position - Estimate(now)) > kJumpSeconds) Reset(rate_);
  ring_[head_] = {now, position};
  head_ = (head_ + 1) % kWindow;
  count_ = std::min(count_ + 1, kWindow);
  Fit();
}

double SongClock::Estimate(double now) const { return p0_ + slope_ * (now - t0_); }

void SongClock::Fit() {
  // Least squares over the ring, centred on the mean time so large clock values lose nothing.
  double st = 0.0, sp = 0.0;
  for (std::size_t i = 0; i < count_; ++i) {
    st += ring_[i].t;
    sp += ring_[i].p;
  }
  const double n = static_cast<double>(count_);
  const double mt = st / n, mp = sp / n;
  double slope = rate_;
  if (count_ >= kFullFit) {
    double stt = 0.0, stp = 0.0;
    for (std::size_t i = 0; i < count_; ++i) {
      const double dt = ring_[i].t - mt;
      stt += dt * dt;
      stp += dt * (ring_[i].p - mp);
    }
    // The output's clock and the frame clock differ by a fraction of a percent at most; a wider
    // fit is noise (a burst of late frames), not the song changing speed.
    if (stt > 1e-9)
      slope =
          std::clamp(stp / stt, rate_ * (1.0 - kSlopeTolerance), rate_ * (1.0 + kSlopeTolerance));
  }
  // The upper edge: the line moves up by the residual that only a few readings exceed.
  double lift = 0.0;
  if (count_ >= 8) {
    for (std::size_t i = 0; i < count_; ++i)
      residuals_[i] = ring_[i].p - (mp + slope * (ring_[i].t - mt));
    const std::size_t k = static_cast<std::size_t>(kUpperEdge * (count_ - 1));
    std::nth_element(residuals_.begin(), residuals_.begin() + k, residuals_.begin() + count_);
    lift = residuals_[k];
  }
  t0_ = mt;
  p0_ = mp + lift;
  slope_ = slope;
}
