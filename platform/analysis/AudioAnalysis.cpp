// AudioAnalysis: see AudioAnalysis.h. Uses aubio's "hfc" onset detector; the beats come from
// BeatTracker.
#include "platform/analysis/AudioAnalysis.h"

#include <algorithm>
#include <cmath>

#include "platform/analysis/Aubio.h"
#include "platform/analysis/BeatTracker.h"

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

// Stage 1: aubio's onsets (its "hfc" detector), in file order.
bool DetectOnsets(const std::vector<float>& mono, int sr, std::vector<Onset>& out,
                  const AudioAnalysis::Progress& progress, std::string& err) {
  const uint_t hop = sr >= 32000 ? 256 : 128;
  const uint_t win = hop * 4;
  const Aubio* lib = Aubio::Get(&err);
  if (!lib) return false;
  aubio_onset_t* onset = lib->newOnset("hfc", win, hop, uint_t(sr));
  fvec_t* in = lib->newFvec(hop);
  fvec_t* detected = lib->newFvec(1);
  if (!onset || !in || !detected) {
    if (onset) lib->delOnset(onset);
    if (in) lib->delFvec(in);
    if (detected) lib->delFvec(detected);
    err = "aubio could not be set up for this sample rate";
    return false;
  }
  lib->setMinioiMs(onset, 50);
  lib->setSilence(onset, -60);
  lib->setThreshold(onset, 0.1f);
  const size_t n = mono.size();
  size_t reported = 0;
  for (size_t pos = 0; pos + hop <= n; pos += hop) {
    for (uint_t i = 0; i < hop; ++i) in->data[i] = mono[pos + i];
    lib->onsetDo(onset, in, detected);
    if (detected->data[0] != 0) {
      Onset o;
      o.time = lib->getLastS(onset);
      o.strength = lib->getDescriptor(onset);
      if (o.time >= 0 && (out.empty() || o.time > out.back().time)) out.push_back(o);
    }
    if (progress && pos * 10 / n > reported) {
      reported = pos * 10 / n;
      progress(0.6 * double(pos) / double(n));
    }
  }
  lib->delOnset(onset);
  lib->delFvec(in);
  lib->delFvec(detected);
  return true;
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
  const size_t n = mono.size();
  const double a1 = std::exp(-2.0 * 3.14159265358979 * 120.0 / sr);
  std::vector<float> low(n);
  double y1 = 0, y2 = 0;
  for (size_t i = 0; i < n; ++i) {
    y1 = (1 - a1) * mono[i] + a1 * y1;
    y2 = (1 - a1) * y1 + a1 * y2;
    low[i] = float(y2);
  }
  const double am = std::exp(-2.0 * 3.14159265358979 * 600.0 / sr);
  const double ah = std::exp(-2.0 * 3.14159265358979 * 4000.0 / sr);
  std::vector<float> mid(n);
  double l600 = 0, l4k = 0;
  for (size_t i = 0; i < n; ++i) {
    l600 = (1 - am) * mono[i] + am * l600;
    l4k = (1 - ah) * mono[i] + ah * l4k;
    mid[i] = float(l4k - l600);
  }
  auto power = [&](const std::vector<float>& band, double t0, double t1) {
    long s0 = std::max(0L, long(t0 * sr)), s1 = std::min(long(n), long(t1 * sr));
    double e = 0;
    for (long k = s0; k < s1; ++k) e += double(band[size_t(k)]) * band[size_t(k)];
    return s1 > s0 ? e / double(s1 - s0) : 0.0;
  };
  double maxLow = 0, maxMid = 0, maxFull = 0;
  std::vector<double> lowRise(onsets.size()), midRise(onsets.size());
  for (size_t i = 0; i < onsets.size(); ++i) {
    double t = onsets[i].time;
    lowRise[i] = std::max(0.0, power(low, t, t + 0.03) - power(low, t - 0.03, t));
    midRise[i] = std::max(0.0, power(mid, t, t + 0.03) - power(mid, t - 0.03, t));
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
  if (!DetectOnsets(mono, sr, raw, progress, err)) return false;
  Loudness(mono, sr, out);
  out.onsets = RefineOnsets(mono, sr, raw);
  if (progress) progress(0.7);
  BeatGrid grid = BeatTracker::Track(mono, sr, WeighOnsets(mono, sr, out.onsets));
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
