// BeatTracker: see BeatTracker.h for the stages. Frames are 5 ms long; the tempo path works on
// 10 ms frames. Everything is deterministic arithmetic on the samples: the same audio gives the
// same grid on every run and machine.
#include "platform/analysis/BeatTracker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <numeric>

#include "platform/analysis/BeatNet.h"
#include "platform/analysis/Fft.h"

namespace vt::tools {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMinBpm = 60, kMaxBpm = 240;

// Second-order sections (RBJ cookbook), direct form I on doubles.
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  static Biquad Make(bool high, double hz, double sr) {
    Biquad f;
    double w = 2 * kPi * hz / sr, c = std::cos(w), alpha = std::sin(w) / (2 * 0.7071);
    double a0 = 1 + alpha;
    if (high) {
      f.b0 = (1 + c) / 2 / a0;
      f.b1 = -(1 + c) / a0;
      f.b2 = (1 + c) / 2 / a0;
    } else {
      f.b0 = (1 - c) / 2 / a0;
      f.b1 = (1 - c) / a0;
      f.b2 = (1 - c) / 2 / a0;
    }
    f.a1 = -2 * c / a0;
    f.a2 = (1 - alpha) / a0;
    return f;
  }
  double Run(double x) {
    double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  size_t i = size_t(std::clamp(q, 0.0, 1.0) * double(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + long(i), v.end());
  return v[i];
}

// ---- Stage 1: band flux -------------------------------------------------------------------

struct Flux {
  int hop = 220;
  double fps = 200;
  std::vector<float> low, lowMid, highMid, high;  // rise of log loudness, mean 1 per band
  std::vector<float> snare;  // noise in both upper bands at once: snares and claps, not hats
                             // (nothing below 6 kHz) nor plucked bass (nothing above)
  std::vector<float> onset;  // beat strength, unit spread
  size_t size() const { return onset.size(); }
  double Seconds(double frame) const { return frame / fps; }
};

Flux BandFlux(const std::vector<float>& x, int sr) {
  Flux f;
  f.hop = std::max(1, int(std::lround(sr * 0.005)));
  f.fps = double(sr) / f.hop;
  const size_t frames = x.size() / size_t(f.hop);
  // Per band: a filter chain and how many frames its loudness window spans (the low band needs
  // a longer one, or a bass note's own waves read as attacks).
  struct Band {
    std::vector<Biquad> chain;
    int window;
    std::vector<double> energy;
  };
  std::vector<Band> bands(4);
  bands[0].chain = {Biquad::Make(false, 120, sr), Biquad::Make(false, 120, sr)};
  bands[0].window = 4;
  bands[1].chain = {Biquad::Make(true, 120, sr), Biquad::Make(false, 1000, sr)};
  bands[1].window = 2;
  bands[2].chain = {Biquad::Make(true, 1000, sr), Biquad::Make(false, 4000, sr),
                    Biquad::Make(false, 4000, sr)};
  bands[2].window = 2;
  bands[3].chain = {Biquad::Make(true, 6000, sr)};
  bands[3].window = 2;
  if (6000 > sr * 0.45) bands[3].chain = {Biquad::Make(true, sr * 0.4, sr)};
  for (Band& b : bands) b.energy.assign(frames, 0.0);
  for (size_t n = 0; n < frames; ++n) {
    for (Band& b : bands) {
      double e = 0;
      for (size_t k = n * size_t(f.hop), end = k + size_t(f.hop); k < end; ++k) {
        double v = x[k];
        for (Biquad& q : b.chain) v = q.Run(v);
        e += v * v;
      }
      b.energy[n] = e;
    }
  }
  std::vector<std::vector<float>*> outs = {&f.low, &f.lowMid, &f.highMid, &f.high};
  for (size_t bi = 0; bi < bands.size(); ++bi) {
    Band& b = bands[bi];
    std::vector<double> win(frames, 0.0);
    double total = 0;
    for (size_t n = 0; n < frames; ++n) {
      long from = long(n) - b.window / 2, to = from + b.window;
      double e = 0;
      for (long k = std::max(0L, from); k < std::min(long(frames), to); ++k)
        e += b.energy[size_t(k)];
      win[n] = e;
      total += e;
    }
    // Loudness compressed against the band's mean: logarithmic for loud sounds, linear for
    // quiet ones, so a faint tick in a silent band is not a big rise, dither and noise stay
    // silent, and a change of gain changes nothing.
    double scale = 10.0 / (total / double(std::max<size_t>(1, frames)) + 1e-20);
    std::vector<float>& out = *outs[bi];
    out.assign(frames, 0.0f);
    double prev = std::log1p(win.empty() ? 0.0 : win[0] * scale), sum = 0;
    for (size_t n = 0; n < frames; ++n) {
      double l = std::log1p(win[n] * scale);
      out[n] = float(std::max(0.0, l - prev));
      sum += out[n];
      prev = l;
    }
    double mean = sum / double(std::max<size_t>(1, frames));
    if (mean > 0)
      for (float& v : out) v = float(v / mean);
  }
  f.snare.assign(frames, 0.0f);
  for (size_t n = 0; n < frames; ++n) f.snare[n] = std::sqrt(f.highMid[n] * f.high[n]);
  // The beat strength: kicks and snares first, the tonal and hat bands a little.
  f.onset.assign(frames, 0.0f);
  for (size_t n = 0; n < frames; ++n)
    f.onset[n] = f.low[n] + 0.8f * f.highMid[n] + 0.3f * f.lowMid[n] + 0.2f * f.high[n];
  std::vector<float> smooth(frames, 0.0f);
  for (size_t n = 0; n < frames; ++n) {
    float a = n > 0 ? f.onset[n - 1] : 0.0f, c = n + 1 < frames ? f.onset[n + 1] : 0.0f;
    smooth[n] = 0.25f * a + 0.5f * f.onset[n] + 0.25f * c;
  }
  double mean = 0, var = 0;
  for (float v : smooth) mean += v;
  mean /= double(std::max<size_t>(1, frames));
  for (float v : smooth) var += (v - mean) * (v - mean);
  double sd = std::sqrt(var / double(std::max<size_t>(1, frames)));
  for (float& v : smooth) v = sd > 0 ? float(v / sd) : 0.0f;
  f.onset.swap(smooth);
  return f;
}

// The same bands' rises from the network's features (10 ms frames), for the bar cues of the
// learned path: no second pass over the samples.
Flux FluxFromFeatures(const BeatFeatures& feat, int sr) {
  Flux f;
  f.fps = BeatFeatures::kFps;
  f.hop = int(std::lround(sr / f.fps));
  const size_t frames = feat.frames;
  std::vector<std::vector<float>*> outs = {&f.low, &f.lowMid, &f.highMid, &f.high};
  for (std::vector<float>* o : outs) o->assign(frames, 0.0f);
  for (int k = 0; k < BeatFeatures::kBands; ++k) {
    const double hz = BeatFeatures::CentreHz(k, sr);
    std::vector<float>* o = hz < 120    ? &f.low
                            : hz < 1000 ? &f.lowMid
                            : hz < 4000 ? &f.highMid
                            : hz > 6000 ? &f.high
                                        : nullptr;
    if (!o) continue;
    for (size_t t = 0; t < frames; ++t)
      (*o)[t] += feat.data[t * BeatFeatures::kDims + BeatFeatures::kBands + size_t(k)];
  }
  for (std::vector<float>* o : outs) {
    double sum = 0;
    for (float v : *o) sum += v;
    const double mean = sum / double(std::max<size_t>(1, frames));
    if (mean > 0)
      for (float& v : *o) v = float(v / mean);
  }
  f.snare.assign(frames, 0.0f);
  for (size_t n = 0; n < frames; ++n) f.snare[n] = std::sqrt(f.highMid[n] * f.high[n]);
  return f;
}

// ---- Stage 2: tempo path ------------------------------------------------------------------

constexpr double kStateStep = 1.01;  // tempo states 1 % apart
int StateCount() { return int(std::floor(std::log(kMaxBpm / kMinBpm) / std::log(kStateStep))) + 1; }
double StateBpm(int i) { return kMinBpm * std::pow(kStateStep, i); }

// The beat period (in 5 ms frames) for every frame.
std::vector<double> TempoPath(const Flux& f, bool& steady) {
  // 10 ms frames.
  std::vector<double> o((f.size() + 1) / 2, 0.0);
  for (size_t n = 0; n < f.size(); ++n) o[n / 2] += f.onset[n];
  const double fps = f.fps / 2;
  const size_t len = o.size();
  const size_t win = std::min(len, size_t(8.0 * fps)), step = size_t(fps);
  const int states = StateCount();
  const size_t maxLag = std::min(win > 2 ? win - 2 : 1, size_t(4.0 * 60.0 / kMinBpm * fps) + 2);
  std::vector<size_t> starts;
  for (size_t s = 0; s + win <= len; s += step) starts.push_back(s);
  if (starts.empty()) starts.push_back(0);
  std::vector<std::vector<double>> score(starts.size(), std::vector<double>(size_t(states), 0.0));
  std::vector<double> seg(win), acf(maxLag + 2);
  for (size_t w = 0; w < starts.size(); ++w) {
    double mean = 0;
    for (size_t i = 0; i < win; ++i) mean += o[starts[w] + i];
    mean /= double(std::max<size_t>(1, win));
    for (size_t i = 0; i < win; ++i) seg[i] = o[starts[w] + i] - mean;
    for (size_t lag = 0; lag < acf.size(); ++lag) {
      double a = 0;
      for (size_t i = lag; i < win; ++i) a += seg[i] * seg[i - lag];
      acf[lag] = lag < win ? a / double(win - lag) : 0.0;
    }
    auto at = [&](double lag) {
      size_t i = size_t(lag);
      if (i + 1 >= acf.size()) return 0.0;
      double fr = lag - double(i);
      return acf[i] * (1 - fr) + acf[i + 1] * fr;
    };
    double best = 0;
    for (int s = 0; s < states; ++s) {
      double tau = 60.0 / StateBpm(s) * fps;
      double v = at(tau) + 0.5 * at(2 * tau) + 0.25 * at(3 * tau) + 0.25 * at(4 * tau);
      score[w][size_t(s)] = std::max(0.0, v);
      best = std::max(best, score[w][size_t(s)]);
    }
    if (best > 0)
      for (double& v : score[w]) v /= best;
  }
  // Viterbi: a tempo change costs in proportion to its size, and no more than 8 % a second.
  // A second pass keeps within 20 % of the first one's middle tempo: a long song must not
  // wander off to another metrical level through a busy stretch (that is not a tempo change).
  const double cost = 0.1, leapCost = 2.5;
  const int reach = 8;
  auto viterbi = [&](int lo, int hi) {
    lo = std::max(0, lo);
    hi = std::min(states - 1, hi);
    std::vector<double> acc(score[0]);
    std::vector<std::vector<int>> from(starts.size(), std::vector<int>(size_t(states), 0));
    for (int s = 0; s < states; ++s)
      if (s < lo || s > hi) acc[size_t(s)] = -1e300;
    for (size_t w = 1; w < starts.size(); ++w) {
      std::vector<double> next(static_cast<size_t>(states), -1e300);
      // A step: any other tempo at once, for a fixed price (a song that changes tempo does it
      // on a bar line, not by sliding through every tempo between).
      const int leap = int(std::max_element(acc.begin(), acc.end()) - acc.begin());
      for (int s = lo; s <= hi; ++s) {
        double best = acc[size_t(leap)] - leapCost;
        int arg = leap;
        for (int p = std::max(lo, s - reach); p <= std::min(hi, s + reach); ++p) {
          double v = acc[size_t(p)] - cost * std::abs(p - s);
          if (v > best) {
            best = v;
            arg = p;
          }
        }
        next[size_t(s)] = best + score[w][size_t(s)];
        from[w][size_t(s)] = arg;
      }
      acc.swap(next);
    }
    std::vector<int> path(starts.size());
    path.back() = int(std::max_element(acc.begin(), acc.end()) - acc.begin());
    for (size_t w = starts.size() - 1; w > 0; --w) path[w - 1] = from[w][size_t(path[w])];
    return path;
  };
  std::vector<int> path = viterbi(0, states - 1);
  {
    std::vector<double> sorted(path.begin(), path.end());
    const int centre = int(Percentile(sorted, 0.5));
    const int span = int(std::ceil(std::log(1.3) / std::log(kStateStep)));
    path = viterbi(centre - span, centre + span);
  }
  // Steady: nearly every window within 2 % of the middle tempo (a break with no drums may
  // wander off on its own).
  std::vector<double> sorted(path.begin(), path.end());
  const int middle = int(Percentile(sorted, 0.5));
  size_t near = 0;
  for (int s : path) near += std::abs(s - middle) <= 2;
  steady = double(near) >= 0.85 * double(path.size());
  // Per 5 ms frame, interpolated between window centres.
  std::vector<double> period(f.size());
  for (size_t n = 0; n < f.size(); ++n) {
    double c = double(n) / 2.0 - double(win) / 2.0;
    double pos = std::clamp(c / double(step), 0.0, double(starts.size() - 1));
    size_t i = size_t(pos);
    double fr = pos - double(i);
    double bpm = StateBpm(path[i]);
    if (i + 1 < path.size()) bpm = bpm * (1 - fr) + StateBpm(path[i + 1]) * fr;
    period[n] = 60.0 / bpm * f.fps;
  }
  if (steady) std::fill(period.begin(), period.end(), 60.0 / StateBpm(middle) * f.fps);
  return period;
}

// ---- Stage 4: dynamic programming over beat positions ---------------------------------------

// Frames of the best beat sequence: onset strength at the beats minus a cost for every interval
// away from the local period.
std::vector<size_t> TrackBeats(const std::vector<float>& onset, const std::vector<double>& period,
                               double tightness) {
  const size_t n = onset.size();
  if (n == 0) return {};
  // Penalty by interval/period ratio, tabulated over [0.5, 2].
  const int table = 1500;
  std::vector<double> pen(table + 1);
  for (int i = 0; i <= table; ++i) {
    double r = 0.5 + 1.5 * i / table;
    pen[size_t(i)] = -tightness * std::pow(std::log(r), 2);
  }
  std::vector<double> score(n);
  std::vector<long> back(n, -1);
  for (size_t t = 0; t < n; ++t) {
    double tau = period[t];
    long lo = long(t) - long(std::lround(2 * tau)), hi = long(t) - long(std::lround(tau / 2));
    double best = 0;
    long arg = -1;
    for (long p = std::max(0L, lo); p <= hi; ++p) {
      double r = double(long(t) - p) / tau;
      int idx = std::clamp(int((r - 0.5) / 1.5 * table), 0, table);
      double v = score[size_t(p)] + pen[size_t(idx)];
      if (v > best) {
        best = v;
        arg = p;
      }
    }
    score[t] = onset[t] + best;
    back[t] = arg;
  }
  // The last beat: the best score within one period of the end.
  size_t tail = size_t(std::lround(period.back()));
  size_t last = n - 1;
  double best = -1;
  for (size_t t = n > tail ? n - tail : 0; t < n; ++t)
    if (score[t] > best) {
      best = score[t];
      last = t;
    }
  std::vector<size_t> beats;
  for (long t = long(last); t >= 0; t = back[size_t(t)]) beats.push_back(size_t(t));
  std::reverse(beats.begin(), beats.end());
  return beats;
}

// ---- Stage 3: metrical level --------------------------------------------------------------

struct Event {
  size_t frame;
  double weight;
};

// Peaks of a band's flux, weighted by their size against the band's loud peaks.
std::vector<Event> Peaks(const std::vector<float>& flux) {
  std::vector<Event> out;
  const long reach = 5;
  for (long n = 0; n < long(flux.size()); ++n) {
    float v = flux[size_t(n)];
    if (v <= 0) continue;
    bool peak = true;
    for (long k = std::max(0L, n - reach); k <= std::min(long(flux.size()) - 1, n + reach) && peak;
         ++k)
      if (flux[size_t(k)] > v || (flux[size_t(k)] == v && k < n)) peak = false;
    if (peak) out.push_back({size_t(n), v});
  }
  std::vector<double> w;
  for (const Event& e : out) w.push_back(e.weight);
  double top = Percentile(w, 0.95);
  std::vector<Event> kept;
  for (Event e : out) {
    if (top <= 0 || e.weight < 0.25 * top) continue;
    e.weight = std::pow(std::min(1.0, e.weight / top), 2.0);
    kept.push_back(e);
  }
  return kept;
}

double Prior(double bpm) {
  // Most scores put the beat between 80 and 140 BPM; a slow piece's eighths and a fast one's
  // half bars lose to it unless the kicks and snares say otherwise.
  double oct = std::log2(bpm / 105.0) / 0.6;
  return std::exp(-0.5 * oct * oct);
}

// How well a beat sequence explains the kicks and snares: the share of their weight it lands on
// (recall) and the share of its beats that land on one (precision), with the tempo prior.
double LevelScore(const std::vector<size_t>& beats, const std::vector<Event>& kicks,
                  const std::vector<Event>& snares, double fps) {
  if (beats.size() < 4) return 0;
  const long tol = long(std::lround(0.03 * fps));
  auto nearest = [&](const std::vector<Event>& ev, size_t frame) {
    auto it = std::lower_bound(ev.begin(), ev.end(), frame - std::min<size_t>(frame, size_t(tol)),
                               [](const Event& e, size_t v) { return e.frame < v; });
    double w = 0;
    for (; it != ev.end() && long(it->frame) <= long(frame) + tol; ++it)
      w = std::max(w, it->weight);
    return w;
  };
  auto recall = [&](const std::vector<Event>& ev) {
    double hit = 0, all = 0;
    for (const Event& e : ev) {
      all += e.weight;
      auto it = std::lower_bound(beats.begin(), beats.end(),
                                 e.frame - std::min<size_t>(e.frame, size_t(tol)));
      if (it != beats.end() && long(*it) <= long(e.frame) + tol) hit += e.weight;
    }
    return all > 0 ? hit / all : 0.0;
  };
  double precision = 0;
  // The backbeat: at the beat level the snares fall on every other beat (2 and 4), so the beats
  // of one parity carry them and the others do not. A grid twice as fast has them on every
  // fourth point, one half as fast between its points, a dotted one on every fourth.
  // Counted over two bars at a time, so a beat lost in a break does not cancel the rest.
  // Kicks and snares take turns at the beat level: snare minus kick alternates in sign there,
  // and averages out on a grid twice as fast (its off-beats have neither) or half as fast (it
  // only meets the kicks).
  double parity[2] = {0, 0}, snareMean = 0, contrast = 0;
  for (size_t i = 0; i < beats.size(); ++i) {
    double s = nearest(snares, beats[i]), k = nearest(kicks, beats[i]);
    precision += std::max(k, s);
    parity[i % 2] += s - k;
    if (i % 8 == 7 || i + 1 == beats.size()) {
      contrast += std::fabs(parity[0] - parity[1]);
      parity[0] = parity[1] = 0;
    }
  }
  for (const Event& e : snares) snareMean += e.weight;
  snareMean /= double(std::max<size_t>(1, snares.size()));
  double kickMean = 0;
  for (const Event& e : kicks) kickMean += e.weight;
  snareMean += kickMean / double(std::max<size_t>(1, kicks.size()));
  double half = double(beats.size()) / 2;
  double backbeat = snareMean > 0 ? contrast / half / snareMean : 0.0;
  precision /= double(beats.size());
  double r = (recall(kicks) + 1.5 * recall(snares)) / 2.5;
  if (precision + r <= 0) return 0;
  double f = 2 * precision * r / (precision + r);
  double bpm = 60.0 * fps * double(beats.size() - 1) / double(beats.back() - beats.front());
  return f * (0.3 + 0.7 * Prior(bpm)) + 0.3 * std::min(1.0, backbeat);
}

// Stage 3: the metrical level: the tempo path times each ratio, tracked, and the beats of the
// best-scoring one.
std::vector<size_t> ChooseLevel(const Flux& flux, const std::vector<double>& path,
                                bool steadyTempo) {
  const std::vector<Event> kicks = Peaks(flux.low), snares = Peaks(flux.snare);
  std::vector<size_t> frames;
  double bestScore = -1;
  for (double m : {1.0, 0.5, 2.0, 2.0 / 3.0, 1.5, 0.75, 4.0 / 3.0}) {
    std::vector<double> period(path);
    double bpm = 60.0 * flux.fps / Percentile(period, 0.5) / m;
    if (bpm < kMinBpm * 0.97 || bpm > kMaxBpm * 1.03) continue;
    for (double& p : period) p *= m;
    // A moving tempo gets a loose rein: rubato swells faster than the tempo path follows.
    std::vector<size_t> beats = TrackBeats(flux.onset, period, steadyTempo ? 400.0 : 80.0);
    double s = LevelScore(beats, kicks, snares, flux.fps);
    if (s > bestScore * 1.02 || frames.empty()) {
      bestScore = s;
      frames = beats;
    }
  }
  return frames;
}

// Where there is music: from the first 10 ms that come within 50 dB of the loudest to the last
// within 45 dB (relative, so gain, dither and encoding leave the span alone).
void MusicSpan(const std::vector<float>& mono, int sr, double& first, double& last) {
  first = 0;
  last = double(mono.size()) / sr;
  const size_t frame = size_t(sr / 100);
  std::vector<double> db;
  for (size_t pos = 0; pos + frame <= mono.size(); pos += frame) {
    double e = 0;
    for (size_t k = pos; k < pos + frame; ++k) e += double(mono[k]) * mono[k];
    db.push_back(10 * std::log10(e / double(frame) + 1e-20));
  }
  double top = db.empty() ? 0 : *std::max_element(db.begin(), db.end());
  auto f = std::find_if(db.begin(), db.end(), [&](double v) { return v >= top - 50; });
  auto l = std::find_if(db.rbegin(), db.rend(), [&](double v) { return v >= top - 45; });
  if (f != db.end()) first = double(f - db.begin()) * 0.01;
  if (l != db.rend()) last = double(db.rend() - l) * 0.01;
}

// ---- Stage 5: onto the attacks ------------------------------------------------------------

struct Fit {
  double origin = 0, slope = 0, residual = 1e300;
  int points = 0;
};

Fit LineFit(const std::vector<double>& k, const std::vector<double>& t,
            const std::vector<double>& w, size_t from, size_t to) {
  Fit out;
  double sw = 0, sk = 0, st = 0, skk = 0, skt = 0;
  for (size_t i = from; i < to; ++i) {
    sw += w[i];
    sk += w[i] * k[i];
    st += w[i] * t[i];
    skk += w[i] * k[i] * k[i];
    skt += w[i] * k[i] * t[i];
    out.points += w[i] >= 0.5 ? 1 : 0;
  }
  double den = sw * skk - sk * sk;
  if (sw <= 0 || std::fabs(den) < 1e-12) return out;
  out.slope = (sw * skt - sk * st) / den;
  out.origin = (st - out.slope * sk) / sw;
  double r = 0;
  for (size_t i = from; i < to; ++i) {
    double d = t[i] - (out.origin + out.slope * k[i]);
    r += w[i] * d * d;
  }
  out.residual = r / sw;
  return out;
}

// Solves A x = b for a symmetric positive definite pentadiagonal A, given by its diagonal and
// the two bands above it (band1[i] = A(i, i+1), band2[i] = A(i, i+2)), by LDL^T.
std::vector<double> SolvePentadiagonal(const std::vector<double>& diag,
                                       const std::vector<double>& band1,
                                       const std::vector<double>& band2, std::vector<double> b) {
  const size_t n = diag.size();
  std::vector<double> d(n, 0.0), l1(n, 0.0), l2(n, 0.0);
  for (size_t i = 0; i < n; ++i) {
    if (i >= 2) l2[i] = band2[i - 2] / d[i - 2];
    if (i >= 1) l1[i] = (band1[i - 1] - (i >= 2 ? l2[i] * l1[i - 1] * d[i - 2] : 0.0)) / d[i - 1];
    d[i] = diag[i] - (i >= 1 ? l1[i] * l1[i] * d[i - 1] : 0.0) -
           (i >= 2 ? l2[i] * l2[i] * d[i - 2] : 0.0);
  }
  for (size_t i = 0; i < n; ++i) {
    if (i >= 1) b[i] -= l1[i] * b[i - 1];
    if (i >= 2) b[i] -= l2[i] * b[i - 2];
  }
  for (size_t i = 0; i < n; ++i) b[i] /= d[i];
  for (size_t i = n; i-- > 0;) {
    if (i + 1 < n) b[i] -= l1[i + 1] * b[i + 1];
    if (i + 2 < n) b[i] -= l2[i + 2] * b[i + 2];
  }
  return b;
}

// A moving tempo: the beat times as one smooth path through the attacks. The path minimises
// the weighted squared distance to the attacks near its beats plus a cost on every change of
// the beat interval (the second difference of the times). That cost is quadratic for small
// changes, so a ramp or a drift is followed as a curve and bars without kick or snare are
// bridged by it, and levels off for large ones, so a tempo step keeps its corner. Every input
// counts continuously (an attack by its strength and its distance, a faint one hardly at all),
// so a re-encoding that moves an attack by a millisecond or makes a faint one come or go moves
// the path by a fraction of that, instead of flipping a choice.
std::vector<double> FollowTempo(const std::vector<double>& dp, const std::vector<Attack>& attacks,
                                double reach) {
  const size_t n = dp.size();
  if (n < 3) return dp;
  std::vector<double> strengths;
  for (const Attack& a : attacks) strengths.push_back(a.weight);
  const double clear = std::max(1e-9, 0.2 * Percentile(strengths, 0.9));
  // Weight of an attack by its strength: in proportion for clear ones, falling off steeply
  // below a fifth of the loud ones (a quiet intro's ticks come and go with the encoding).
  std::vector<double> strength(attacks.size());
  for (size_t j = 0; j < attacks.size(); ++j) {
    double w = std::max(0.0, attacks[j].weight);
    strength[j] = w * w * w / (w * w + clear * clear);
  }
  const double bend = 0.005;   // interval change (s) where the cost starts to level off
  const double tracked = 1.0;  // weight of a tracked beat, as much as one clear attack
  const double smooth = 100;   // cost of interval changes, against the attacks' weights
  std::vector<double> g = dp, soft(n, 1.0);
  std::vector<double> diag(n), band1(n), band2(n), rhs(n), sum(n), top(n);
  std::vector<size_t> beatOf(attacks.size());
  std::vector<double> kernel(attacks.size());
  // Graduated: first close to the attacks (so a step's corner is seen), then smoother; the
  // window for attacks narrows as the path settles.
  const double lambdas[] = {1, 3, 10, smooth, smooth, smooth, smooth, smooth};
  const double windows[] = {1.0, 1.0, 0.8, 0.7, 0.6, 0.5, 0.5, 0.5};
  for (size_t it = 0; it < std::size(lambdas); ++it) {
    const double lambda = lambdas[it], window = std::max(0.02, reach * windows[it]);
    // The tracked beats count a little, so a stretch without attacks (an outro of pads) still
    // follows the tempo the onset strength shows there.
    std::fill(diag.begin(), diag.end(), tracked);
    std::fill(band1.begin(), band1.end(), 0.0);
    std::fill(band2.begin(), band2.end(), 0.0);
    std::fill(top.begin(), top.end(), 0.0);
    for (size_t i = 0; i < n; ++i) rhs[i] = tracked * dp[i];
    // Each attack counts for its nearest beat; of several for one beat, the weaker ones count
    // less and less (smoothly, so which one wins is no sharp choice).
    for (size_t j = 0; j < attacks.size(); ++j) {
      kernel[j] = 0;
      double t = attacks[j].time;
      size_t i = size_t(std::lower_bound(g.begin(), g.end(), t) - g.begin());
      if (i == n || (i > 0 && t - g[i - 1] < g[i] - t)) --i;
      beatOf[j] = i;
      double d = (t - g[i]) / window;
      if (std::fabs(d) >= 1) continue;
      kernel[j] = strength[j] * (1 - d * d) * (1 - d * d);
      top[i] = std::max(top[i], kernel[j]);
    }
    for (size_t j = 0; j < attacks.size(); ++j) {
      if (kernel[j] <= 0) continue;
      size_t i = beatOf[j];
      double share = kernel[j] / top[i], c = kernel[j] * share * share;
      diag[i] += c;
      rhs[i] += c * attacks[j].time;
    }
    for (size_t i = 1; i + 1 < n; ++i) {
      double d2 = g[i - 1] - 2 * g[i] + g[i + 1];
      soft[i] = it == 0 ? 1.0 : 1.0 / (1.0 + (d2 / bend) * (d2 / bend));
      double c = lambda * soft[i];
      diag[i - 1] += c;
      diag[i] += 4 * c;
      diag[i + 1] += c;
      band1[i - 1] -= 2 * c;
      band1[i] -= 2 * c;
      band2[i - 1] += c;
    }
    g = SolvePentadiagonal(diag, band1, band2, rhs);
  }
  return g;
}

struct Placed {
  std::vector<double> times;
  std::vector<bool> onAttack;
  bool steady = false;
  double period = 0;  // of the straight grid, when steady
};

Placed PlaceOnAttacks(const std::vector<double>& dp, const std::vector<Attack>& attacks,
                      bool steadyTempo, double first, double last) {
  Placed out;
  const size_t n = dp.size();
  if (n < 2) {
    out.times = dp;
    out.onAttack.assign(n, false);
    return out;
  }
  std::vector<double> gaps;
  for (size_t i = 1; i < n; ++i) gaps.push_back(dp[i] - dp[i - 1]);
  const double period = Percentile(gaps, 0.5);
  auto bestNear = [&](double t, double reach, double& found) {
    auto it = std::lower_bound(attacks.begin(), attacks.end(), t - reach,
                               [](const Attack& a, double v) { return a.time < v; });
    double best = -1;
    for (; it != attacks.end() && it->time <= t + reach; ++it) {
      double s = it->weight * (1.0 - 0.6 * std::fabs(it->time - t) / reach);
      if (s > best) {
        best = s;
        found = it->time;
      }
    }
    return best >= 0;
  };
  const double reach = std::min(0.05, 0.15 * period);
  std::vector<double> k(n), t(n), w(n);
  for (size_t i = 0; i < n; ++i) {
    k[i] = double(i);
    double found = 0;
    bool on = bestNear(dp[i], reach, found);
    t[i] = on ? found : dp[i];
    w[i] = on ? 1.0 : 0.05;
  }
  // Steady: one straight grid through the attacks. Each attack near a grid point counts for
  // that point, so the fit does not depend on the tracked beats' numbering (which slips where
  // the tracker lost the beat for a while); it starts from the tracked beats in the middle and
  // widens, so a small error of the first period never adds up into a drift.
  {
    std::vector<double> ww;  // weight of each point: kick- and snare-like attacks count most
    auto collect = [&](double origin, double slope, long span, double keep, std::vector<double>& kk,
                       std::vector<double>& tt) {
      kk.clear();
      tt.clear();
      ww.clear();
      for (const Attack& a : attacks) {
        long idx = std::lround((a.time - origin) / slope);
        if (idx < -span || idx > span) continue;
        double d = std::fabs(a.time - (origin + double(idx) * slope));
        if (d > keep) continue;
        if (!kk.empty() && kk.back() == double(idx)) {
          // Two attacks for one beat: the nearer one.
          if (d < std::fabs(tt.back() - (origin + double(idx) * slope))) {
            tt.back() = a.time;
            ww.back() = 0.5 + a.weight;
          }
          continue;
        }
        kk.push_back(double(idx));
        tt.push_back(a.time);
        ww.push_back(0.5 + a.weight);
      }
    };
    Fit fit = LineFit(k, dp, std::vector<double>(n, 1.0), 0, n);
    fit.origin += fit.slope * double(n / 2);
    std::vector<double> kk, tt;
    for (long span : {8L, 16L, 32L, 64L, 128L, 256L, 512L, 1L << 20}) {
      collect(fit.origin, fit.slope, span, span <= 16 ? 0.025 : 0.015, kk, tt);
      Fit next = LineFit(kk, tt, std::vector<double>(kk.size(), 1.0), 0, kk.size());
      if (next.points >= 8 && std::fabs(next.slope / period - 1) < 0.1) fit = next;
    }
    // The phase the tracked beats agree with (the attacks may favour the off-beats).
    int on = 0;
    for (double d : dp) {
      double x = (d - fit.origin) / fit.slope;
      on += std::fabs(x - std::round(x)) < 0.25;
    }
    if (on * 2 < int(n)) fit.origin += fit.slope / 2;
    collect(fit.origin, fit.slope, 1L << 20, 0.012, kk, tt);
    Fit again = LineFit(kk, tt, ww, 0, kk.size());
    if (again.points >= 8) fit = again;
    int measured = 0, kept = int(kk.size());
    for (size_t i = 0; i < n; ++i) measured += w[i] >= 0.5;
    // Where the tempo path held still, the tracked beats vouch for the line when nearly all of
    // them lie near it (the attacks of a soft mix scatter too much to say so themselves).
    int near = 0;
    for (double d : dp) {
      double x = (d - fit.origin) / fit.slope;
      near += std::fabs(x - std::round(x)) < 0.1;
    }
    bool tight = std::sqrt(fit.residual) < 0.006 && kept >= measured * (steadyTempo ? 0.6 : 0.8);
    bool vouched = steadyTempo && double(near) >= 0.9 * double(n);
    bool straight = std::fabs(fit.slope / period - 1) < 0.1 && kept >= 8 && (tight || vouched);
    if (straight) {
      out.steady = true;
      out.period = fit.slope;
      // The grid is more precise than any single onset near it, and the same however the
      // song was encoded: the beats stay on it.
      // It spans the music, wherever the tracked beats happened to start and end.
      long from = long(std::ceil((first - 0.75 * fit.slope - fit.origin) / fit.slope)),
           to = long(std::floor((last + 0.25 * fit.slope - fit.origin) / fit.slope));
      for (long i = from; i <= to; ++i) {
        double g = fit.origin + fit.slope * double(i), found = 0;
        out.times.push_back(g);
        out.onAttack.push_back(bestNear(g, 0.008, found));
      }
      return out;
    }
  }
  out.times = FollowTempo(dp, attacks, reach);
  for (double g : out.times) {
    double found = 0;
    out.onAttack.push_back(bestNear(g, 0.008, found));
  }
  return out;
}

// ---- Stage 6: bars ------------------------------------------------------------------------

// Pitch-class profiles of the audio from t0 to t1: of everything from 55 Hz to 4 kHz, and of
// the bass alone (up to 260 Hz), from transforms spread over the span (a chord held over the
// beat, not whatever note sounds in its middle).
// `fft` is ChromaSize(sr) points, made once for all the beats.
size_t ChromaSize(int sr) { return sr >= 32000 ? 4096 : 2048; }

void Chroma(const std::vector<float>& x, int sr, const Fft& fft, double t0, double t1,
            std::vector<double>& out, std::vector<double>& bass) {
  const size_t size = ChromaSize(sr);
  const int spread = 2;
  out.assign(12, 0.0);
  bass.assign(12, 0.0);
  std::vector<float> buf(2 * size);  // interleaved re/im
  for (int part = 0; part < spread; ++part) {
    double mid = t0 + (t1 - t0) * (part + 0.5) / spread;
    long start = long(mid * sr) - long(size / 2);
    for (size_t i = 0; i < size; ++i) {
      long s = start + long(i);
      double v = s >= 0 && size_t(s) < x.size() ? x[size_t(s)] : 0.0;
      buf[2 * i] = float(v * (0.5 - 0.5 * std::cos(2 * kPi * double(i) / double(size))));
      buf[2 * i + 1] = 0.0f;
    }
    fft.Run(buf.data());
    for (size_t b = 1; b < size / 2; ++b) {
      double hz = double(b) * sr / double(size);
      if (hz < 55 || hz > 4000) continue;
      double pc = 12.0 * std::log2(hz / 440.0) + 69.0;
      int cls = ((int(std::lround(pc)) % 12) + 12) % 12;
      double m = std::sqrt(std::hypot(double(buf[2 * b]), double(buf[2 * b + 1])));
      out[size_t(cls)] += m;
      if (hz < 260) bass[size_t(cls)] += m;
    }
  }
  for (std::vector<double>* v : {&out, &bass}) {
    double sum = std::accumulate(v->begin(), v->end(), 0.0);
    if (sum > 0)
      for (double& c : *v) c /= sum;
  }
}

void ZScore(std::vector<double>& v) {
  if (v.empty()) return;
  double mean = std::accumulate(v.begin(), v.end(), 0.0) / double(v.size()), var = 0;
  for (double x : v) var += (x - mean) * (x - mean);
  double sd = std::sqrt(var / double(v.size()));
  for (double& x : v) x = sd > 1e-12 ? (x - mean) / sd : 0.0;
}

// The cues that a beat starts a bar, z-scored and weighed: evidence(m) for bars of m beats.
using BarEvidence = std::function<std::vector<double>(int)>;
BarEvidence BarCues(const std::vector<float>& x, int sr, const Flux& f, const BeatGrid& g) {
  const size_t n = g.beats.size();
  auto flux = [&](const std::vector<float>& band, double t) {
    long c = long(std::lround(t * f.fps));
    float m = 0;
    for (long k = std::max(0L, c - 3); k <= std::min(long(band.size()) - 1, c + 3); ++k)
      m = std::max(m, band[size_t(k)]);
    return double(m);
  };
  std::vector<double> kick(n), snare(n), loud(n), tonal(n);
  std::vector<std::vector<double>> chroma(n), bassChroma(n);
  const Fft fft(ChromaSize(sr));
  for (size_t i = 0; i < n; ++i) {
    double t0 = g.beats[i], t1 = i + 1 < n ? g.beats[i + 1] : t0 + (g.beats[i] - g.beats[i - 1]);
    kick[i] = flux(f.low, t0);
    snare[i] = flux(f.snare, t0);
    tonal[i] = flux(f.lowMid, t0);
    Chroma(x, sr, fft, t0, t1, chroma[i], bassChroma[i]);
    long s0 = std::max(0L, long(t0 * sr)), s1 = std::min(long(x.size()), long(t1 * sr));
    double e = 0;
    for (long s = s0; s < s1; ++s) e += double(x[size_t(s)]) * x[size_t(s)];
    loud[i] = 10 * std::log10(e / double(std::max(1L, s1 - s0)) + 1e-10);
  }
  // Chord change: the pitch classes of this beat and the next against the two before; the same
  // for the bass line, which moves to a new root on the bar more than anything else does.
  auto changeOf = [&](const std::vector<std::vector<double>>& pcs) {
    std::vector<double> change(n, 0.0);
    for (size_t i = 2; i + 1 < n; ++i) {
      double dot = 0, na = 0, nb = 0;
      for (size_t c = 0; c < 12; ++c) {
        double a = pcs[i][c] + pcs[i + 1][c], b = pcs[i - 1][c] + pcs[i - 2][c];
        dot += a * b;
        na += a * a;
        nb += b * b;
      }
      change[i] = na > 0 && nb > 0 ? 1.0 - dot / std::sqrt(na * nb) : 0.0;
    }
    ZScore(change);
    return change;
  };
  std::vector<double> change = changeOf(chroma), bassChange = changeOf(bassChroma);
  ZScore(kick);
  ZScore(snare);
  ZScore(tonal);
  // Weights of the cues, measured on the training pieces of the beat corpus: chord and bass
  // changes count most, then new notes in the tonal band and the kick against the snare.
  const double wc = 1.0, wb = 0.7, wt = 0.6, wk = 0.5, ws = 0.5, we = 0.4;
  // Evidence that beat i starts a bar, for bars of m beats.
  return [=](int m) {
    std::vector<double> edge(n, 0.0);
    for (size_t i = size_t(m); i + size_t(m) <= n; ++i) {
      double before = 0, after = 0;
      for (int k = 0; k < m; ++k) {
        before += loud[i - size_t(m) + size_t(k)];
        after += loud[i + size_t(k)];
      }
      edge[i] = std::min(12.0, std::fabs(after - before) / m);
    }
    ZScore(edge);
    std::vector<double> d(n);
    for (size_t i = 0; i < n; ++i)
      d[i] = wc * change[i] + wb * bassChange[i] + wk * kick[i] - ws * snare[i] + we * edge[i] +
             wt * tonal[i];
    return d;
  };
}

void FindBars(const std::vector<float>& x, int sr, const Flux& f, BeatGrid& g) {
  const size_t n = g.beats.size();
  g.downbeats.clear();
  if (n < 8) {
    for (size_t i = 0; i < n; i += 4) g.downbeats.push_back(i);
    return;
  }
  const BarEvidence evidence = BarCues(x, sr, f, g);
  // Metre: the bar length whose best phase stands out most.
  int metre = 4;
  std::vector<double> ev4 = evidence(4), ev3 = evidence(3);
  auto contrast = [&](const std::vector<double>& d, int m) {
    double best = -1e9;
    for (int p = 0; p < m; ++p) {
      double s = 0;
      int c = 0;
      for (size_t i = size_t(p); i < n; i += size_t(m)) {
        s += d[i];
        ++c;
      }
      best = std::max(best, c > 0 ? s / c : -1e9);
    }
    return best;
  };
  if (contrast(ev3, 3) > 1.2 * contrast(ev4, 4)) metre = 3;
  const std::vector<double>& d = metre == 3 ? ev3 : ev4;
  g.beatsPerBar = metre;
  // Viterbi over the position in the bar: it advances by one each beat, and jumps (a beat lost
  // or gained in a break) cost dearly.
  const double jump = 9.0;  // against the cues, z-scored and summed with their weights
  std::vector<double> acc(size_t(metre), 0.0);
  std::vector<std::vector<int>> from(n, std::vector<int>(size_t(metre), 0));
  for (int p = 0; p < metre; ++p) acc[size_t(p)] = p == 0 ? d[0] : 0.0;
  for (size_t i = 1; i < n; ++i) {
    std::vector<double> next(static_cast<size_t>(metre));
    for (int p = 0; p < metre; ++p) {
      int natural = (p + metre - 1) % metre;
      double best = -1e300;
      int arg = natural;
      for (int q = 0; q < metre; ++q) {
        double v = acc[size_t(q)] - (q == natural ? 0.0 : jump);
        if (v > best) {
          best = v;
          arg = q;
        }
      }
      next[size_t(p)] = best + (p == 0 ? d[i] : 0.0);
      from[i][size_t(p)] = arg;
    }
    acc.swap(next);
  }
  std::vector<int> pos(n);
  pos[n - 1] = int(std::max_element(acc.begin(), acc.end()) - acc.begin());
  for (size_t i = n - 1; i > 0; --i) pos[i - 1] = from[i][size_t(pos[i])];
  for (size_t i = 0; i < n; ++i)
    if (pos[i] == 0) g.downbeats.push_back(i);
  if (g.downbeats.empty()) g.downbeats.push_back(0);
}

// ---- The learned path: the network's activations, decoded --------------------------------

// The beats in the network's beat activation (10 ms frames), by Viterbi over a bar pointer
// reduced to one beat: the state is the beat interval (log-spaced, 50 to 220 BPM) and the frame
// within it. The pointer advances one frame a frame; only on a beat may the interval change,
// and a change costs by how far it goes, so a steady song keeps one interval, a ramp is followed
// and a step is taken at once. The first sixteenth of every interval is where the activation
// should be high, the rest where it should be low: log(a) against log(1 - a) frame by frame.
// (Spreading the off-beat likelihood over the fifteen sixteenths instead makes any faint
// activation worth a beat, and slow pieces came out at double time.)
std::vector<double> DecodeBeats(const std::vector<float>& act, double fps, bool& steady) {
  steady = false;
  const size_t frames = act.size();
  if (frames < 4) return {};
  constexpr double kLowBpm = 50, kHighBpm = 220, kChange = 100, kBeatShare = 16;
  constexpr int kTempi = 60;
  constexpr size_t kReach = 12;
  const double shortest = 60 * fps / kHighBpm, longest = 60 * fps / kLowBpm;
  std::vector<int> tau;
  for (int i = 0; i < kTempi; ++i) {
    int t = int(std::lround(shortest * std::pow(longest / shortest, double(i) / (kTempi - 1))));
    if (tau.empty() || t != tau.back()) tau.push_back(t);
  }
  const size_t tempi = tau.size();
  std::vector<size_t> offset(tempi + 1, 0);
  for (size_t j = 0; j < tempi; ++j) offset[j + 1] = offset[j] + size_t(tau[j]);
  const size_t states = offset[tempi];
  // log P(next interval j | interval i), normalised over j.
  std::vector<double> move(tempi * tempi);
  for (size_t i = 0; i < tempi; ++i) {
    double sum = 0;
    for (size_t j = 0; j < tempi; ++j)
      sum += std::exp(-kChange * std::fabs(double(tau[j]) / tau[i] - 1));
    for (size_t j = 0; j < tempi; ++j)
      move[i * tempi + j] = -kChange * std::fabs(double(tau[j]) / tau[i] - 1) - std::log(sum);
  }
  std::vector<int> beatStates(tempi);
  for (size_t j = 0; j < tempi; ++j)
    beatStates[j] = std::max(1, int(std::ceil(double(tau[j]) / kBeatShare)));
  // Above 120 BPM every beat costs a little more (two units of log-likelihood per octave
  // faster): where the eighths sound as strongly as the beats, the slower reading wins.
  std::vector<double> beatCost(tempi);
  for (size_t j = 0; j < tempi; ++j)
    beatCost[j] = 2 * std::max(0.0, std::log2(60 * fps / tau[j] / 120));
  std::vector<double> score(states, 0.0), wrap(tempi);
  std::vector<uint8_t> from(frames * tempi);
  for (size_t t = 0; t < frames; ++t) {
    const double a = std::clamp(double(act[t]), 1e-6, 1 - 1e-6);
    const double onBeat = std::log(a), offBeat = std::log(1 - a);
    if (t > 0) {
      for (size_t j = 0; j < tempi; ++j) {
        double best = -1e300;
        size_t arg = j;
        // Further than a dozen intervals (about a third of the tempo) costs more than any
        // song's evidence: only those nearer are weighed.
        for (size_t i = j > kReach ? j - kReach : 0; i < std::min(tempi, j + kReach + 1); ++i) {
          double v = score[offset[i + 1] - 1] + move[i * tempi + j];
          if (v > best) {
            best = v;
            arg = i;
          }
        }
        wrap[j] = best - beatCost[j];
        from[t * tempi + j] = uint8_t(arg);
      }
      for (size_t j = 0; j < tempi; ++j) {
        double* s = score.data() + offset[j];
        std::memmove(s + 1, s, sizeof(double) * size_t(tau[j] - 1));
        s[0] = wrap[j];
      }
    }
    double top = -1e300;
    for (size_t j = 0; j < tempi; ++j) {
      double* s = score.data() + offset[j];
      for (int p = 0; p < tau[j]; ++p) {
        s[p] += p < beatStates[j] ? onBeat : offBeat;
        top = std::max(top, s[p]);
      }
    }
    for (double& v : score) v -= top;
  }
  // Back from the best last state.
  size_t best = size_t(std::max_element(score.begin(), score.end()) - score.begin());
  size_t j = size_t(std::upper_bound(offset.begin(), offset.end(), best) - offset.begin()) - 1;
  int p = int(best - offset[j]);
  std::vector<std::pair<size_t, size_t>> starts;  // (frame, interval index) of every beat
  for (size_t t = frames; t-- > 0;) {
    if (p == 0) {
      starts.push_back({t, j});
      if (t > 0) {
        j = from[t * tempi + j];
        p = tau[j] - 1;
      }
    } else {
      --p;
    }
  }
  std::reverse(starts.begin(), starts.end());
  // Each beat at the activation's peak within its beat states, between frames by a parabola.
  std::vector<double> beats;
  std::vector<double> gaps;
  for (auto [t0, jj] : starts) {
    size_t lo = t0 > 0 ? t0 - 1 : 0, hi = std::min(frames - 1, t0 + size_t(beatStates[jj]));
    size_t at = lo;
    for (size_t t = lo; t <= hi; ++t)
      if (act[t] > act[at]) at = t;
    double frac = 0;
    if (at > 0 && at + 1 < frames) {
      double l = act[at - 1], c = act[at], r = act[at + 1], den = l - 2 * c + r;
      if (den < 0) frac = std::clamp(0.5 * (l - r) / den, -0.5, 0.5);
    }
    double time = (double(at) + frac) / fps;
    if (!beats.empty() && time <= beats.back() + 0.1) continue;
    if (!beats.empty()) gaps.push_back(time - beats.back());
    beats.push_back(time);
  }
  if (gaps.size() >= 8) {
    double median = Percentile(gaps, 0.5);
    size_t near = 0;
    for (double g : gaps) near += std::fabs(g / median - 1) < 0.04;
    steady = double(near) >= 0.9 * double(gaps.size());
  }
  return beats;
}

// The downbeat activation at each beat (its peak within 20 ms), kept off 0 and 1.
std::vector<double> DownbeatAt(const BeatActivation& act, double fps,
                               const std::vector<double>& beats) {
  std::vector<double> down(beats.size());
  for (size_t i = 0; i < beats.size(); ++i) {
    long c = long(std::lround(beats[i] * fps));
    float m = 0;
    for (long k = std::max(0L, c - 2); k <= std::min(long(act.downbeat.size()) - 1, c + 2); ++k)
      m = std::max(m, act.downbeat[size_t(k)]);
    down[i] = std::clamp(double(m), 1e-4, 1 - 1e-4);
  }
  return down;
}

// Double time: on a fast reading, the bar starts the downbeat activation marks come every 2m
// beats, with little at the m-th beat between them (a bar of m beats at half the tempo). Then
// every other beat, from the one the downbeats fall on, is the beat.
// How little is enough rises smoothly with the tempo, from nothing at 110 BPM to half as strong
// from 140 up, so no tempo is an edge: a song read at 139.9 BPM from its WAV and at 140.1 from
// its MP3 (there are such) gets the same answer, as long as its activations do.
std::vector<double> HalveIfDoubled(const BeatActivation& act, double fps,
                                   const std::vector<double>& beats) {
  const size_t n = beats.size();
  if (n < 32) return beats;
  // Only a fast reading is suspect: halved, a slow one would leave the range people tap.
  std::vector<double> gaps;
  for (size_t i = 1; i < n; ++i) gaps.push_back(beats[i] - beats[i - 1]);
  const double bpm = 60 / Percentile(gaps, 0.5);
  const double limit = 0.5 * std::clamp((bpm - 110) / 30, 0.0, 1.0);
  if (limit <= 0) return beats;
  const std::vector<double> down = DownbeatAt(act, fps, beats);
  double bestPeak = 0, ratio = 1;
  size_t phase = 0;
  for (size_t m : {size_t(4), size_t(3)}) {
    std::vector<double> profile(2 * m, 0.0);
    std::vector<int> count(2 * m, 0);
    for (size_t i = 0; i < n; ++i) {
      profile[i % (2 * m)] += down[i];
      ++count[i % (2 * m)];
    }
    for (size_t p = 0; p < 2 * m; ++p) profile[p] /= std::max(1, count[p]);
    size_t p = size_t(std::max_element(profile.begin(), profile.end()) - profile.begin());
    if (profile[p] <= bestPeak) continue;
    bestPeak = profile[p];
    ratio = profile[(p + m) % (2 * m)] / profile[p];
    phase = p % 2;
  }
  // Half as strong or less: on the training pieces held back, a right tempo never gave less
  // than two thirds; between 110 and 140 BPM the training pieces' right tempi came as low as
  // 0.42 (at 119 BPM), where the limit is 0.15.
  if (bestPeak < 0.2 || ratio >= limit) return beats;
  std::vector<double> out;
  for (size_t i = phase; i < n; i += 2) out.push_back(beats[i]);
  return out;
}

// The metre and the bar starts from the network's downbeat activation at the beats: for two,
// three and four beats to the bar (6/8 is two beats of three eighths), Viterbi over the
// position in the bar, which advances by one each beat and seldom jumps (a bar cut short); the
// metre whose best path explains the activations best wins.
void LearnedBars(const BeatActivation& act, double fps, const BarEvidence* cues, double weight,
                 BeatGrid& g) {
  const size_t n = g.beats.size();
  g.downbeats.clear();
  if (n == 0) return;
  const std::vector<double> down = DownbeatAt(act, fps, g.beats);
  constexpr double kJump = 1e-3;
  double bestScore = -1e300;
  for (int metre : {4, 3, 2}) {
    // Two beats to the bar is rare and a four with a strong third beat reads as it: it pays
    // one unit of log-likelihood for every four beats.
    const double prior = metre == 2 ? double(n) / 4 : 0;
    std::vector<double> ev = cues ? (*cues)(metre) : std::vector<double>(n, 0.0);
    const size_t m = size_t(metre);
    const double stay = std::log(1 - kJump), jump = std::log(kJump / (metre - 1));
    std::vector<double> acc(m), next(m);
    std::vector<uint8_t> back(n * m, 0);
    for (size_t p = 0; p < m; ++p)
      acc[p] = p == 0 ? std::log(down[0]) + weight * ev[0] : std::log(1 - down[0]);
    for (size_t i = 1; i < n; ++i) {
      for (size_t p = 0; p < m; ++p) {
        const size_t natural = (p + m - 1) % m;
        double best = -1e300;
        size_t arg = natural;
        for (size_t q = 0; q < m; ++q) {
          double v = acc[q] + (q == natural ? stay : jump);
          if (v > best) {
            best = v;
            arg = q;
          }
        }
        next[p] = best + (p == 0 ? std::log(down[i]) + weight * ev[i] : std::log(1 - down[i]));
        back[i * m + p] = uint8_t(arg);
      }
      acc.swap(next);
    }
    size_t p = size_t(std::max_element(acc.begin(), acc.end()) - acc.begin());
    if (acc[p] - prior <= bestScore) continue;
    bestScore = acc[p] - prior;
    g.beatsPerBar = metre;
    g.downbeats.clear();
    for (size_t i = n; i-- > 0;) {
      if (p == 0) g.downbeats.push_back(i);
      if (i > 0) p = back[i * m + p];
    }
    std::reverse(g.downbeats.begin(), g.downbeats.end());
  }
  if (g.downbeats.empty()) g.downbeats.push_back(0);
}

}  // namespace

BeatGrid BeatTracker::Track(const std::vector<float>& mono, int sr,
                            const std::vector<Attack>& attacks, Method method) {
  BeatGrid g;
  if (sr <= 0 || mono.size() < size_t(sr)) return g;
  const BeatNet* net = method == Method::Learned ? BeatNet::BuiltIn() : nullptr;
  double first = 0, last = 0;
  MusicSpan(mono, sr, first, last);
  bool steadyTempo = false;
  std::vector<double> dp;
  Flux flux;
  BeatActivation act;
  // Only beats within the music (and a little before its first sound, where an upbeat is).
  auto keep = [&](const std::vector<double>& times) {
    for (size_t i = 0; i < times.size(); ++i) {
      double t = times[i];
      double p = i + 1 < times.size() ? times[i + 1] - t : i > 0 ? t - times[i - 1] : 0.5;
      if (t >= first - 0.75 * p && t <= last + 0.25 * p) dp.push_back(t);
    }
  };
  BeatFeatures features;
  if (net) {
    features = ComputeBeatFeatures(mono, sr);
    act = net->Run(features);
    keep(HalveIfDoubled(act, BeatFeatures::kFps,
                        DecodeBeats(act.beat, BeatFeatures::kFps, steadyTempo)));
  } else {
    flux = BandFlux(mono, sr);
    const std::vector<double> path = TempoPath(flux, steadyTempo);
    std::vector<double> times;
    for (size_t f : ChooseLevel(flux, path, steadyTempo)) times.push_back(flux.Seconds(double(f)));
    keep(times);
  }
  Placed placed = PlaceOnAttacks(dp, attacks, steadyTempo, first, last);
  // A moving tempo keeps its first and last interval into the music's edges, so the span of the
  // beats does not depend on where the tracked ones happened to start.
  if (!placed.steady && placed.times.size() >= 2) {
    std::vector<double>& t = placed.times;
    double p0 = t[1] - t[0], p1 = t[t.size() - 1] - t[t.size() - 2];
    while (p0 > 0.1 && t.front() - p0 >= first - 0.75 * p0) {
      t.insert(t.begin(), t.front() - p0);
      placed.onAttack.insert(placed.onAttack.begin(), false);
    }
    while (p1 > 0.1 && t.back() + p1 <= last + 0.25 * p1) {
      t.push_back(t.back() + p1);
      placed.onAttack.push_back(false);
    }
    while (!t.empty() && t.front() < first - 0.75 * p0) {
      t.erase(t.begin());
      placed.onAttack.erase(placed.onAttack.begin());
    }
  }
  for (size_t i = 0; i < placed.times.size(); ++i) {
    double t = placed.times[i] - kLatency;
    // A beat on the very first sample may come out a hair before it.
    if (t < 0 && t > -0.05) t = 0;
    if (t < 0 || (!g.beats.empty() && t <= g.beats.back() + 0.1)) continue;
    g.beats.push_back(t);
    g.onAttack.push_back(placed.onAttack[i]);
  }
  g.steady = placed.steady;
  const size_t n = g.beats.size();
  if (n >= 2) {
    std::vector<double> gaps;
    for (size_t i = 1; i < n; ++i) gaps.push_back(g.beats[i] - g.beats[i - 1]);
    g.bpm = 60.0 / (placed.steady ? placed.period : Percentile(gaps, 0.5));
    for (size_t i = 0; i < n; ++i) g.tempo.push_back(60.0 / gaps[std::min(i, gaps.size() - 1)]);
  }
  if (net) {
    // The hand-made bar cues (chord, bass and loudness changes, kick against snare) count
    // beside the downbeat activation, at one unit of log-likelihood per standard deviation:
    // on the training pieces held back they set the bars right more often than either alone.
    if (g.beats.size() >= 8) {
      flux = FluxFromFeatures(features, sr);
      const BarEvidence cues = BarCues(mono, sr, flux, g);
      LearnedBars(act, BeatFeatures::kFps, &cues, 1.0, g);
    } else {
      LearnedBars(act, BeatFeatures::kFps, nullptr, 0, g);
    }
  } else
    FindBars(mono, sr, flux, g);
  return g;
}

}  // namespace vt::tools
