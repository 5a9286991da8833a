// AudioAnalysis: see AudioAnalysis.h. Uses aubio's "default" tempo tracker and its "hfc" onset
// detector.
#include "platform/analysis/AudioAnalysis.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>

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

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
  return v[v.size() / 2];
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
  const uint_t hop = sr >= 32000 ? 256 : 128;
  const uint_t win = hop * 4;
  const uint_t tempoHop = hop * 2, tempoWin = tempoHop * 2;

  aubio_tempo_t* tempo = new_aubio_tempo("default", tempoWin, tempoHop, uint_t(sr));
  aubio_onset_t* onset = new_aubio_onset("hfc", win, hop, uint_t(sr));
  fvec_t* in = new_fvec(hop);
  fvec_t* inT = new_fvec(tempoHop);
  fvec_t* outT = new_fvec(2);
  fvec_t* outO = new_fvec(1);
  if (!tempo || !onset || !in || !inT || !outT || !outO) {
    if (tempo) del_aubio_tempo(tempo);
    if (onset) del_aubio_onset(onset);
    if (in) del_fvec(in);
    if (inT) del_fvec(inT);
    if (outT) del_fvec(outT);
    if (outO) del_fvec(outO);
    err = "aubio could not be set up for this sample rate";
    return false;
  }
  aubio_onset_set_minioi_ms(onset, 50);
  aubio_onset_set_silence(onset, -60);
  aubio_onset_set_threshold(onset, 0.1f);

  std::vector<double> rawBeats;
  std::vector<Onset> rawOnsets;
  std::vector<float> descriptor;  // onset detection function, one value per hop
  const size_t n = mono.size();
  size_t reported = 0;
  for (size_t pos = 0; pos + hop <= n; pos += hop) {
    for (uint_t i = 0; i < hop; ++i) in->data[i] = mono[pos + i];
    aubio_onset_do(onset, in, outO);
    descriptor.push_back(aubio_onset_get_descriptor(onset));
    if (outO->data[0] != 0) {
      Onset o;
      o.time = aubio_onset_get_last_s(onset);
      o.strength = aubio_onset_get_descriptor(onset);
      if (o.time >= 0 && (rawOnsets.empty() || o.time > rawOnsets.back().time))
        rawOnsets.push_back(o);
    }
    if (progress && pos * 10 / n > reported) {
      reported = pos * 10 / n;
      progress(0.45 * double(pos) / double(n));
    }
  }
  reported = 0;
  for (size_t pos = 0; pos + tempoHop <= n; pos += tempoHop) {
    for (uint_t i = 0; i < tempoHop; ++i) inT->data[i] = mono[pos + i];
    aubio_tempo_do(tempo, inT, outT);
    if (outT->data[0] != 0) {
      double t = aubio_tempo_get_last_s(tempo);
      if (t >= 0 && (rawBeats.empty() || t > rawBeats.back() + 0.05)) rawBeats.push_back(t);
    }
    if (progress && pos * 10 / n > reported) {
      reported = pos * 10 / n;
      progress(0.45 + 0.45 * double(pos) / double(n));
    }
  }
  double aubioBpm = aubio_tempo_get_bpm(tempo);
  del_aubio_tempo(tempo);
  del_aubio_onset(onset);
  del_fvec(in);
  del_fvec(inT);
  del_fvec(outT);
  del_fvec(outO);

  // Loudness per 512-sample frame.
  const size_t frame = 512;
  out.frameSeconds = double(frame) / sr;
  for (size_t pos = 0; pos < n; pos += frame) {
    size_t end = std::min(n, pos + frame);
    double e = 0;
    for (size_t k = pos; k < end; ++k) e += double(mono[k]) * mono[k];
    e /= double(end - pos);
    out.energyDb.push_back(float(10.0 * std::log10(e + 1e-12)));
  }

  // Onsets, refined on the waveform and kept strictly increasing.
  for (Onset o : rawOnsets) {
    o.time = RefineOnset(mono, sr, o.time);
    if (out.onsets.empty() || o.time > out.onsets.back().time + 0.02) out.onsets.push_back(o);
  }

  // Weight of each onset as a beat candidate: its rise in the low band (kick, bass) counts most,
  // its overall strength a little, so hi-hats between the beats do not steer the grid.
  std::vector<double> weight(out.onsets.size(), 0.0);
  {
    const double a1 = std::exp(-2.0 * 3.14159265358979 * 120.0 / sr);
    std::vector<float> low(n);
    double y1 = 0, y2 = 0;
    for (size_t i = 0; i < n; ++i) {
      y1 = (1 - a1) * mono[i] + a1 * y1;
      y2 = (1 - a1) * y1 + a1 * y2;
      low[i] = float(y2);
    }
    // The mid band (about 600 Hz to 4 kHz) carries snares and claps, the backbeat.
    const double am = std::exp(-2.0 * 3.14159265358979 * 600.0 / sr);
    const double ah = std::exp(-2.0 * 3.14159265358979 * 4000.0 / sr);
    std::vector<float> mid(n);
    {
      double l600 = 0, l4k = 0;
      for (size_t i = 0; i < n; ++i) {
        l600 = (1 - am) * mono[i] + am * l600;
        l4k = (1 - ah) * mono[i] + ah * l4k;
        mid[i] = float(l4k - l600);
      }
    }
    auto power = [&](const std::vector<float>& band, double t0, double t1) {
      long s0 = std::max(0L, long(t0 * sr)), s1 = std::min(long(n), long(t1 * sr));
      double e = 0;
      for (long k = s0; k < s1; ++k) e += double(band[size_t(k)]) * band[size_t(k)];
      return s1 > s0 ? e / double(s1 - s0) : 0.0;
    };
    double maxLow = 0, maxMid = 0, maxFull = 0;
    std::vector<double> lowRise(out.onsets.size()), midRise(out.onsets.size());
    for (size_t i = 0; i < out.onsets.size(); ++i) {
      double t = out.onsets[i].time;
      lowRise[i] = std::max(0.0, power(low, t, t + 0.03) - power(low, t - 0.03, t));
      midRise[i] = std::max(0.0, power(mid, t, t + 0.03) - power(mid, t - 0.03, t));
      maxLow = std::max(maxLow, lowRise[i]);
      maxMid = std::max(maxMid, midRise[i]);
      maxFull = std::max(maxFull, double(out.onsets[i].strength));
    }
    for (size_t i = 0; i < out.onsets.size(); ++i)
      weight[i] = (maxLow > 0 ? lowRise[i] / maxLow : 0.0) +
                  0.75 * (maxMid > 0 ? midRise[i] / maxMid : 0.0) +
                  0.25 * (maxFull > 0 ? out.onsets[i].strength / maxFull : 0.0);
  }

  // Beat period: the tracker's own beats first, the onsets as a fallback.
  std::vector<double> iois;
  for (size_t i = 1; i < rawBeats.size(); ++i) iois.push_back(rawBeats[i] - rawBeats[i - 1]);
  // The median gap between the tracker's beats, unless its own overall tempo disagrees (its beat
  // list can skip beats on sparse material), folded into the range songs are played at.
  double period = Median(iois);
  if (aubioBpm > 40 && aubioBpm < 240 && !(std::fabs(period * aubioBpm / 60.0 - 1.0) < 0.1))
    period = 60.0 / aubioBpm;
  while (period > 0 && 60.0 / period < 80) period /= 2;
  while (period > 0 && 60.0 / period >= 185) period *= 2;
  if (!(period > 0.25 && period < 1.5)) {
    iois.clear();
    for (size_t i = 1; i < out.onsets.size(); ++i)
      iois.push_back(out.onsets[i].time - out.onsets[i - 1].time);
    period = Median(iois);
    while (period > 0 && period < 0.3) period *= 2;
    if (!(period > 0.25 && period < 1.5)) period = 0.5;
  }

  // The beat grid is phase-locked to the song's own onsets: from an anchor beat, expect the next
  // beat one period later and take the best onset close to that time, else keep counting. The
  // tracker gives the starting period and the anchor; the period is then re-estimated from the
  // beats that landed on onsets and the grid rebuilt once with it.
  auto bestOnsetNear = [&](double t, double reach, double& found) {
    double bestScore = -1;
    found = t;
    auto it = std::lower_bound(out.onsets.begin(), out.onsets.end(), t - reach,
                               [](const Onset& o, double v) { return o.time < v; });
    for (; it != out.onsets.end() && it->time <= t + reach; ++it) {
      double d = std::fabs(it->time - t) / reach;
      double score = weight[size_t(it - out.onsets.begin())] * (1.0 - 0.6 * d);
      if (score > bestScore) {
        bestScore = score;
        found = it->time;
      }
    }
    return bestScore >= 0;
  };
  // Centre of the busiest stretch of the song (usually a drop), where grids are fitted.
  double busyCentre = out.duration / 2;
  {
    double best = -1;
    for (size_t i = 0; i < out.onsets.size(); ++i) {
      double sum = 0;
      for (size_t k = i; k < out.onsets.size() && out.onsets[k].time < out.onsets[i].time + 8.0;
           ++k)
        sum += weight[k];
      if (sum > best) {
        best = sum;
        busyCentre = out.onsets[i].time + 4.0;
      }
    }
  }
  // Weighted onsets on a grid of period p and phase ph, over sixteen beats around the centre.
  auto phaseScore = [&](double p, double ph) {
    double score = 0;
    for (size_t i = 0; i < out.onsets.size(); ++i) {
      double t = out.onsets[i].time;
      if (t < busyCentre - 8 * p || t > busyCentre + 8 * p) continue;
      double d = std::fmod(t - ph + 1000 * p, p);
      d = std::min(d, p - d);
      if (d < 0.025) score += weight[i] * (1.0 - d / 0.025);
    }
    return score;
  };
  // Anchor: the beat phase comes from the tracker's beats (its phase is reliable even where its
  // tempo is not): the strongest one or two clusters of beat times modulo the period, the
  // onsets deciding between two. Without tracker beats the onsets alone fit the phase.
  // Section edges: the sharpest jumps of loudness between two-second windows (a drop coming in,
  // a break starting), each placed on the attack that starts it. Sections turn on downbeats, so
  // these say which of two half-beat-apart phases is the beat.
  std::vector<double> edges;
  {
    const size_t fr = 256;
    std::vector<double> fine((n + fr - 1) / fr);
    for (size_t i = 0; i < fine.size(); ++i) {
      double e = 0;
      size_t end = std::min(n, (i + 1) * fr);
      for (size_t k = i * fr; k < end; ++k) e += double(mono[k]) * mono[k];
      fine[i] = 10.0 * std::log10(e / double(fr) + 1e-10);
    }
    std::vector<double> prefix(fine.size() + 1, 0.0);
    for (size_t i = 0; i < fine.size(); ++i) prefix[i + 1] = prefix[i] + fine[i];
    const size_t w = size_t(2.0 * sr / fr);  // long enough to average out the groove
    std::vector<std::pair<double, size_t>> peaks;
    for (size_t i = w; i + w < fine.size(); ++i) {
      double jump =
          (prefix[i + w] - prefix[i]) / double(w) - (prefix[i] - prefix[i - w]) / double(w);
      if (jump > 4.0) peaks.push_back({jump, i});
    }
    std::sort(peaks.begin(), peaks.end(), [](auto& a, auto& b) {
      return a.first > b.first || (a.first == b.first && a.second < b.second);
    });
    std::vector<size_t> taken;
    for (auto [jump, i] : peaks) {
      bool near = false;
      for (size_t t : taken) near = near || (i > t ? i - t : t - i) < size_t(2.0 * sr / fr);
      if (near) continue;
      taken.push_back(i);
      // The attack that starts it: the largest short rise within a quarter second.
      size_t span = size_t(0.25 * sr / fr), best = i;
      double bestRise = -1e9;
      for (size_t k = std::max<size_t>(3, i - span); k <= i + span && k < fine.size(); ++k) {
        double rise = fine[k] - std::min({fine[k - 1], fine[k - 2], fine[k - 3]});
        if (rise > bestRise) {
          bestRise = rise;
          best = k;
        }
      }
      edges.push_back(double(best - 1) * fr / sr);
      if (taken.size() >= 10) break;
    }
  }
  auto edgeVotes = [&](double p, double ph) {
    double votes = 0;
    for (double e : edges) {
      double d = std::fmod(e - ph + 1000 * p, p);
      d = std::min(d, p - d);
      if (d < p / 4) votes += 1.0 - d / (p / 4);
    }
    return votes;
  };
  auto fitAnchor = [&](double p) {
    double phase = 0;
    if (rawBeats.size() >= 8) {
      const int bins = std::max(8, int(p / 0.01));
      std::vector<double> hist(size_t(bins), 0.0);
      for (double b : rawBeats) hist[size_t(int(std::fmod(b, p) / p * bins) % bins)] += 1;
      std::vector<double> smooth(size_t(bins), 0.0);
      for (int i = 0; i < bins; ++i)
        for (int d = -2; d <= 2; ++d)
          smooth[size_t(i)] += hist[size_t((i + d + bins) % bins)] * (3 - std::abs(d));
      int top = int(std::max_element(smooth.begin(), smooth.end()) - smooth.begin());
      int second = -1;
      for (int i = 0; i < bins; ++i) {
        int dist = std::min(std::abs(i - top), bins - std::abs(i - top));
        if (dist < bins / 4) continue;
        if (second < 0 || smooth[size_t(i)] > smooth[size_t(second)]) second = i;
      }
      phase = (top + 0.5) * p / bins;
      // The tracker sometimes sits on the off-beat; the half-beat shift and a second cluster are
      // the alternatives, decided by the weighted onsets (kicks and backbeat snares).
      std::vector<double> alternatives = {phase + p / 2};
      if (second >= 0 && smooth[size_t(second)] >= 0.5 * smooth[size_t(top)])
        alternatives.push_back((second + 0.5) * p / bins);
      // Three opinions, the majority wins: the tracker (for its own phase), the weighted onsets,
      // and the section edges (when they are clear enough to have one).
      for (double other : alternatives) {
        int forOther = 0, forPhase = 1;  // the tracker's vote
        double a = phaseScore(p, phase), b = phaseScore(p, other);
        (b > a ? forOther : forPhase) += 1;
        double va = edgeVotes(p, phase), vb = edgeVotes(p, other);
        if (edges.size() >= 3 && std::fabs(va - vb) >= 1.0) (vb > va ? forOther : forPhase) += 1;
        if (forOther > forPhase) phase = other;
      }
      // Fine-tune the phase on the onsets within a bin or two.
      double best = phaseScore(p, phase), base = phase;
      for (double d = -0.02; d <= 0.02; d += 0.002) {
        double sc = phaseScore(p, base + d);
        if (sc > best) {
          best = sc;
          phase = base + d;
        }
      }
    } else {
      double bestScore = -1;
      for (double ph = 0; ph < p; ph += 0.002) {
        double sc = phaseScore(p, ph);
        if (sc > bestScore) {
          bestScore = sc;
          phase = ph;
        }
      }
    }
    double grid = phase + std::round((busyCentre - phase) / p) * p;
    double found;
    if (bestOnsetNear(grid, 0.03, found)) return found;
    return grid;
  };
  // Tempo trackers often settle on 2/3 or 3/2 of the tempo of syncopated drums (a kick on the
  // "and" of three). Score each candidate by the mean onset weight found on its best-fitting grid
  // in the busiest stretch of the song: the true tempo puts kicks and snares on its grid points,
  // the wrong ones put half their points on hi-hats or nothing.
  {
    auto gridScore = [&](double p) {
      double span = 24 * 0.5;  // seconds of the busiest stretch
      double centre = out.duration / 2, best = -1;
      for (size_t i = 0; i < out.onsets.size(); ++i) {
        double sum = 0;
        for (size_t k = i; k < out.onsets.size() && out.onsets[k].time < out.onsets[i].time + span;
             ++k)
          sum += weight[k];
        if (sum > best) {
          best = sum;
          centre = out.onsets[i].time + span / 2;
        }
      }
      double bestMean = 0;
      for (double ph = 0; ph < p; ph += 0.004) {
        double total = 0;
        int points = 0;
        double first = ph + std::ceil((centre - span / 2 - ph) / p) * p;
        for (double g = first; g < centre + span / 2; g += p, ++points) {
          double w = 0;
          auto it = std::lower_bound(out.onsets.begin(), out.onsets.end(), g - 0.025,
                                     [](const Onset& o, double v) { return o.time < v; });
          for (; it != out.onsets.end() && it->time <= g + 0.025; ++it)
            w = std::max(w, weight[size_t(it - out.onsets.begin())]);
          total += w;
        }
        if (points > 0) bestMean = std::max(bestMean, total / points);
      }
      return bestMean;
    };
    // The tracker's overall tempo (or its double or half) is a second opinion: a candidate
    // that agrees with it needs less of a lead.
    auto agrees = [&](double p) {
      if (!(aubioBpm > 40)) return false;
      double bpm = 60.0 / p;
      for (double m : {0.5, 1.0, 2.0})
        if (std::fabs(bpm / (aubioBpm * m) - 1.0) < 0.03) return true;
      return false;
    };
    double base = period, bestScore = gridScore(base) * (agrees(base) ? 1.2 : 1.0);
    for (double ratio : {2.0 / 3.0, 1.5}) {
      double p = base * ratio;
      double bpm = 60.0 / p;
      if (bpm < 80 || bpm > 185) continue;
      double sc = gridScore(p) * (agrees(p) ? 1.2 : 1.0);
      if (sc > bestScore * 1.05) {
        bestScore = sc;
        period = p;
      }
    }
  }
  // Autocorrelation of the onset detection function, at a lag in hops.
  double descMean = 0;
  for (float d : descriptor) descMean += d;
  descMean /= double(std::max<size_t>(1, descriptor.size()));
  auto autocorrAt = [&](long lag) {
    if (lag <= 0 || size_t(lag) >= descriptor.size()) return 0.0;
    double acc = 0;
    for (size_t i = size_t(lag); i < descriptor.size(); ++i)
      acc += (descriptor[i] - descMean) * (descriptor[i - size_t(lag)] - descMean);
    return acc / double(descriptor.size() - size_t(lag));
  };
  const double hopSeconds = double(hop) / sr;
  auto autocorr = [&](double lagSeconds) {
    long centre = long(std::lround(lagSeconds / hopSeconds));
    return std::max({autocorrAt(centre - 1), autocorrAt(centre), autocorrAt(centre + 1)});
  };
  // Half-time: a slow reading whose half-beats are nearly as strong is read at double tempo, which
  // is how rows want to follow drum and bass or a busy hip-hop groove.
  if (60.0 / period < 90 && 120.0 / period <= 180) {
    double whole = autocorr(period), halfLag = autocorr(period / 2);
    if (whole > 0 && halfLag >= 0.6 * whole) period /= 2;
  }
  // Precise period: the autocorrelation peak near 1, 4 and then 16 beats; a long lag divides
  // the hop's coarseness by the number of beats it spans.
  for (int beats : {1, 4, 16}) {
    double target = beats * period;
    long lo = long(std::floor(target * 0.98 / hopSeconds)),
         hi = long(std::ceil(target * 1.02 / hopSeconds));
    if (beats == 1) {
      lo = long(std::floor(target / hopSeconds)) - 2;
      hi = long(std::ceil(target / hopSeconds)) + 2;
    }
    long bestLag = -1;
    double best = -1e300;
    for (long lag = std::max(1L, lo); lag <= hi; ++lag) {
      double v = autocorrAt(lag);
      if (v > best) {
        best = v;
        bestLag = lag;
      }
    }
    if (bestLag <= 1 || size_t(bestLag + 1) >= descriptor.size()) break;
    // Parabolic interpolation between neighbouring lags.
    double a = autocorrAt(bestLag - 1), b = best, c = autocorrAt(bestLag + 1);
    double shift = (a - 2 * b + c) != 0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0.0;
    period = (double(bestLag) + std::clamp(shift, -0.5, 0.5)) * hopSeconds / beats;
  }
  // The grid: one tempo for the whole song (what the music this is made for has), fitted by
  // least squares to the beats that land on onsets, first near the anchor and then over ever
  // wider stretches, so a small error in the first tempo estimate never adds up into a drift.
  double anchor = fitAnchor(period);
  const double reach = std::min(0.05, 0.15 * period);
  double origin = anchor;
  for (int window : {16, 32, 64, 128, 1 << 20}) {
    std::vector<std::pair<double, double>> pts;  // (beat number, onset time)
    long kLo = long(std::floor(-origin / period)),
         kHi = long(std::ceil((out.duration - origin) / period));
    for (long k = std::max(kLo, long(-window)); k <= std::min(kHi, long(window)); ++k) {
      double found;
      if (bestOnsetNear(origin + k * period, reach, found)) pts.push_back({double(k), found});
    }
    for (int iter = 0; iter < 3 && pts.size() >= 6; ++iter) {
      double sk = 0, st = 0, skk = 0, skt = 0, m = 0;
      for (auto [k, t] : pts) {
        sk += k;
        st += t;
        skk += k * k;
        skt += k * t;
        m += 1;
      }
      double den = m * skk - sk * sk;
      if (den <= 0) break;
      double slope = (m * skt - sk * st) / den;
      double icpt = (st - slope * sk) / m;
      if (!(slope > 0.8 * period && slope < 1.25 * period)) break;
      period = slope;
      origin = icpt;
      // Drop the onsets the line does not explain (off-beat hits that happened to be nearest).
      std::vector<std::pair<double, double>> kept;
      const double keep = iter == 0 ? 0.02 : 0.012;
      for (auto [k, t] : pts)
        if (std::fabs(t - (origin + k * period)) < keep) kept.push_back({k, t});
      if (kept.size() < 6) break;
      pts.swap(kept);
    }
  }
  out.beats.clear();
  out.beatOnOnset.clear();
  for (long k = long(std::ceil(-origin / period)); origin + k * period < out.duration; ++k) {
    // The fitted grid is more precise than any single onset near it; an onset only replaces the
    // grid time when it is within a few milliseconds (then it is the same attack, measured).
    double g = origin + k * period, found;
    bool on = bestOnsetNear(g, 0.008, found);
    double t = on ? found : g;
    if (t < 0) continue;
    if (!out.beats.empty() && t <= out.beats.back() + 0.5 * period) continue;
    out.beats.push_back(t);
    out.beatOnOnset.push_back(on);
  }
  out.bpm = 60.0 / period;
  if (progress) progress(1.0);
  return true;
}

}  // namespace vt::tools
