/*
 * Keeps two timing corrections in the preferences and works out an offset from a list of taps.
 * Values are clamped on both write and read, so an out-of-range stored number never reaches a
 * caller. Without a preferences store, reads give 0 and writes are dropped.
 */
#include "audio/AudioOffset.h"

#include <algorithm>
#include <cmath>

#include "platform/services/Services.h"
#include "platform/sound/Audio.h"
#include "platform/storage/KeyValueStore.h"

using namespace vt;

namespace {

int Clamped(int ms) { return std::clamp(ms, -AudioOffset::kMaxMs, AudioOffset::kMaxMs); }

}  // namespace

int AudioOffset::DeviceLatencyMs() {
  auto backend = Audio::backend();
  if (!backend) return 0;
  return static_cast<int>(std::lround(backend->OutputLatency() * 1000.0));
}

int AudioOffset::AudioMs() {
  KeyValueStore* prefs = vt::Services::prefs;
  return Clamped(prefs ? prefs->GetInt(kKeyAudio, 0) : 0);
}

int AudioOffset::VisualMs() {
  KeyValueStore* prefs = vt::Services::prefs;
  return Clamped(prefs ? prefs->GetInt(kKeyVisual, 0) : 0);
}

void AudioOffset::SetAudioMs(int ms) {
  if (vt::Services::prefs) vt::Services::prefs->SetInt(kKeyAudio, Clamped(ms));
}

void AudioOffset::SetVisualMs(int ms) {
  if (vt::Services::prefs) vt::Services::prefs->SetInt(kKeyVisual, Clamped(ms));
}

bool AudioOffset::MedianTapOffset(const std::vector<double>& taps, double firstBeat, double period,
                                  double& offset) {
  if (taps.empty() || !(period > 0.0)) return false;
  std::vector<double> d;
  d.reserve(taps.size());
  for (double t : taps) {
    // With firstBeat 1.0 and period 0.5, a tap at 2.04 gives k = 2 and off = +0.04; positive means
    // late.
    const double k = std::round((t - firstBeat) / period);
    const double off = t - (firstBeat + std::max(0.0, k) * period);
    if (std::abs(off) <= period / 3.0) d.push_back(off);
  }
  // Doubling avoids integer halving: 2 of 4 taps are enough, 2 of 5 are not.
  if (d.empty() || d.size() * 2 < taps.size()) return false;
  std::sort(d.begin(), d.end());
  const std::size_t n = d.size();
  offset = n % 2 ? d[n / 2] : 0.5 * (d[n / 2 - 1] + d[n / 2]);
  return true;
}
