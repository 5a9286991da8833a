/*
 * Reads the audio output's latency and reduces a list of tap times to one median offset from the
 * beat, keeping no state between calls.
 */
#include "audio/AudioOffset.h"

#include <algorithm>
#include <cmath>

#include "platform/sound/Audio.h"

using namespace vt;

int AudioOffset::DeviceLatencyMs() {
  auto backend = Audio::backend();
  if (!backend) return 0;
  return static_cast<int>(std::lround(backend->OutputLatency() * 1000.0));
}

bool AudioOffset::MedianTapOffset(const std::vector<double>& taps, double firstBeat, double period,
                                  double& offset) {
  // Written as a negation so that a NaN period is refused along with zero and negative ones.
  if (taps.empty() || !(period > 0.0)) return false;
  std::vector<double> d;
  d.reserve(taps.size());
  for (double t : taps) {
    const double k = std::round((t - firstBeat) / period);
    // Beats start at index 0, so an early tap is measured from the first beat. With firstBeat 2
    // and period 0.5, a tap at 2.6 has k = 1 and is 0.1 s late; positive means late.
    const double off = t - (firstBeat + std::max(0.0, k) * period);
    if (std::abs(off) <= period / 3.0) d.push_back(off);
  }
  // Exactly half the taps is still enough: 2 kept of 4 pass, 2 of 5 do not.
  if (d.empty() || d.size() * 2 < taps.size()) return false;
  std::sort(d.begin(), d.end());
  const std::size_t n = d.size();
  offset = n % 2 ? d[n / 2] : 0.5 * (d[n / 2 - 1] + d[n / 2]);
  return true;
}
