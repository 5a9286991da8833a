// AudioAnalysis: see AudioAnalysis.h. The onsets come from OnsetDetector (aubio's "hfc" detector
// on the desktop, the same detection function computed here in the page); the beats from
// BeatTracker.
#include "platform/analysis/AudioAnalysis.h"

#include <algorithm>
#include <cmath>

#include "platform/analysis/BeatTracker.h"
#include "platform/analysis/OnsetDetector.h"

namespace vt::tools {

namespace {

// Moves an onset to the sharpest rise of short-term energy near it (1 ms frames).
double RefineOnset(const std::vector<float>& x, int sr, double t) {
  const int frame = std::max(1, sr / 1000);
  long from = long((t - 0.035) * sr), to = long((t + 0.025) * sr);
  from = std::max(0L, from);
  to = std::min(long(x.size()) - frame, to);
  if (to <= from + 2 * frame) return t;
  double prev = -1, best = 0;
  long bestAt = -1;
  for (long s = from; s + frame <= to; s += frame) {
    double e = 0;
    for (long k = s; k < s + frame; ++k) e += double(x[size_t(k)]) * x[size_t(k)];
    if (prev >= 0) {
      double rise = e - prev;
      if (rise > best) {
        best = rise;
        bestAt = s;
      }
    }
    prev = e;
  }
  if (bestAt < 0) return t;
  // Several attacks close together (a clap's bursts, a kick under a hat): the first rise of at
  // least half the largest one, no more than 15 ms before it, is where the sound starts. Further
  // back, a rise that size is only the flutter of a quiet passage.
  auto energy = [&](long s) {
    double e = 0;
    for (long k = s; k < s + frame; ++k) e += double(x[size_t(k)]) * x[size_t(k)];
    return e;
  };
  double peakEnergy = energy(bestAt);
  for (long s = std::max(from + frame, bestAt - 15 * frame); s < bestAt; s += frame) {
    double e = energy(s);
    if (e - energy(s - frame) >= 0.5 * best && e >= 0.25 * peakEnergy) {
      bestAt = s;
      break;
    }
  }
  // The rise is measured against the previous frame; the sound starts inside the frame before.
  // Scan that frame for the first sample above a tenth of the frame's peak.
  long start = std::max(0L, bestAt - frame);
  float peak = 0;
  for (long k = bestAt; k < bestAt + frame; ++k) peak = std::max(peak, std::fabs(x[size_t(k)]));
  for (long k = start; k < bestAt + frame; ++k)
    if (std::fabs(x[size_t(k)]) >= 0.1f * peak) return double(k) / sr;
  return double(bestAt) / sr;
}

// Stage 2: loudness per 512-sample frame.
void Loudness(const std::vector<float>& mono, int sr, AnalysisResult& out) {
  const size_t frame = 512, n = mono.size();
  out.frameSeconds = double(frame) / sr;
  for (size_t pos = 0; pos < n; pos += frame) {
    size_t end = std::min(n, pos + frame);
    double e = 0;
    for (size_t k = pos; k < end; ++k) e += double(mono[k]) * mono[k];
    e /= double(end - pos);
    out.energyDb.push_back(float(10.0 * std::log10(e + 1e-12)));
  }
}

// Stage 3: onsets refined on the waveform and kept strictly increasing.
std::vector<Onset> RefineOnsets(const std::vector<float>& mono, int sr,
                                const std::vector<Onset>& raw) {
  std::vector<Onset> out;
  for (Onset o : raw) {
    o.time = RefineOnset(mono, sr, o.time);
    if (out.empty() || o.time > out.back().time + 0.02) out.push_back(o);
  }
  return out;
}

// Stage 4: weight of each onset as a beat candidate: its rise in the low band (kick, bass)
// counts most, the mid band (about 600 Hz to 4 kHz: snares and claps, the backbeat) next, its
// overall strength a little, so hi-hats between the beats do not pull beats onto them.
std::vector<Attack> WeighOnsets(const std::vector<float>& mono, int sr,
                                const std::vector<Onset>& onsets) {
  // Band energies per millisecond, not per sample: a few megabytes for a long song where two
  // filtered copies of it took hundreds.
  const size_t n = mono.size(), bin = size_t(std::max(1, sr / 1000)), bins = n / bin + 1;
  const double a1 = std::exp(-2.0 * 3.14159265358979 * 120.0 / sr);
  const double am = std::exp(-2.0 * 3.14159265358979 * 600.0 / sr);
  const double ah = std::exp(-2.0 * 3.14159265358979 * 4000.0 / sr);
  std::vector<double> low(bins, 0.0), mid(bins, 0.0);
  double y1 = 0, y2 = 0, l600 = 0, l4k = 0;
  for (size_t i = 0; i < n; ++i) {
    y1 = (1 - a1) * mono[i] + a1 * y1;
    y2 = (1 - a1) * y1 + a1 * y2;
    l600 = (1 - am) * mono[i] + am * l600;
    l4k = (1 - ah) * mono[i] + ah * l4k;
    const double lo = float(y2), mi = float(l4k - l600);
    low[i / bin] += lo * lo;
    mid[i / bin] += mi * mi;
  }
  // Running sums, so the power over any span of bins is one subtraction.
  std::vector<double> lowSum(bins + 1, 0.0), midSum(bins + 1, 0.0);
  for (size_t b = 0; b < bins; ++b) {
    lowSum[b + 1] = lowSum[b] + low[b];
    midSum[b + 1] = midSum[b] + mid[b];
  }
  auto power = [&](const std::vector<double>& sum, double t0, double t1) {
    long b0 = std::max(0L, long(std::lround(t0 * sr / double(bin)))),
         b1 = std::min(long(bins), long(std::lround(t1 * sr / double(bin))));
    return b1 > b0 ? (sum[size_t(b1)] - sum[size_t(b0)]) / double((b1 - b0) * long(bin)) : 0.0;
  };
  double maxLow = 0, maxMid = 0, maxFull = 0;
  std::vector<double> lowRise(onsets.size()), midRise(onsets.size());
  for (size_t i = 0; i < onsets.size(); ++i) {
    double t = onsets[i].time;
    lowRise[i] = std::max(0.0, power(lowSum, t, t + 0.03) - power(lowSum, t - 0.03, t));
    midRise[i] = std::max(0.0, power(midSum, t, t + 0.03) - power(midSum, t - 0.03, t));
    maxLow = std::max(maxLow, lowRise[i]);
    maxMid = std::max(maxMid, midRise[i]);
    maxFull = std::max(maxFull, double(onsets[i].strength));
  }
  std::vector<Attack> out(onsets.size());
  for (size_t i = 0; i < onsets.size(); ++i) {
    out[i].time = onsets[i].time;
    out[i].weight = (maxLow > 0 ? lowRise[i] / maxLow : 0.0) +
                    0.75 * (maxMid > 0 ? midRise[i] / maxMid : 0.0) +
                    0.25 * (maxFull > 0 ? onsets[i].strength / maxFull : 0.0);
  }
  return out;
}

}  // namespace

bool AudioAnalysis::Analyse(const AudioData& audio, AnalysisResult& out, const Progress& progress,
                            std::string& err) {
  return Analyse(audio, out, progress, err, BeatTracker::Method::Learned);
}

bool AudioAnalysis::Analyse(const AudioData& audio, AnalysisResult& out, const Progress& progress,
                            std::string& err, BeatTracker::Method method) {
  out = AnalysisResult();
  if (audio.sampleRate < 8000 || audio.channels <= 0 || audio.samples.empty()) {
    err = "no usable audio (sample rate " + std::to_string(audio.sampleRate) + ")";
    return false;
  }
  const std::vector<float> mono = audio.Mono();
  const int sr = audio.sampleRate;
  out.duration = double(mono.size()) / sr;
  if (out.duration < 2.0) {
    err = "the audio is shorter than 2 seconds";
    return false;
  }
  std::vector<Onset> raw;
  if (!OnsetDetector::Detect(mono, sr, raw, progress, err)) return false;
  Loudness(mono, sr, out);
  out.onsets = RefineOnsets(mono, sr, raw);
  if (progress) progress(0.7);
  BeatGrid grid = BeatTracker::Track(mono, sr, WeighOnsets(mono, sr, out.onsets), method);
  out.beats = std::move(grid.beats);
  out.beatOnOnset = std::move(grid.onAttack);
  out.downbeats = std::move(grid.downbeats);
  out.beatsPerBar = grid.beatsPerBar;
  out.tempo = std::move(grid.tempo);
  out.steady = grid.steady;
  out.bpm = grid.bpm;
  if (progress) progress(1.0);
  return true;
}

}  // namespace vt::tools
