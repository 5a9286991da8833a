// What both beat benches measure with: beats after a time, the one-to-one matching behind the
// F-measure, and aubio's own beat tracker as the peer.
#pragma once

#include <aubio/aubio.h>

#include <cmath>
#include <vector>

namespace vt::bench {

inline std::vector<double> Trim(const std::vector<double>& v, double from = 5.0) {
  std::vector<double> out;
  for (double t : v)
    if (t >= from) out.push_back(t);
  return out;
}

// Greedy one-to-one matching within the window, nearest first, in time order (the usual
// F-measure). Adds each match's signed offset (est - ref) to *offsetSum when given.
inline int Match(const std::vector<double>& est, const std::vector<double>& ref, double window,
                 double* offsetSum = nullptr) {
  int hits = 0;
  size_t j = 0;
  std::vector<bool> used(ref.size(), false);
  for (double e : est) {
    while (j < ref.size() && ref[j] < e - window) ++j;
    double best = window + 1;
    size_t arg = ref.size();
    for (size_t k = j; k < ref.size() && ref[k] <= e + window; ++k)
      if (!used[k] && std::fabs(ref[k] - e) < best) {
        best = std::fabs(ref[k] - e);
        arg = k;
      }
    if (arg < ref.size() && best <= window) {
      used[arg] = true;
      ++hits;
      if (offsetSum) *offsetSum += e - ref[arg];
    }
  }
  return hits;
}

// aubio's beat tracker, "default" method with its default window and hop.
inline std::vector<double> AubioBeats(const std::vector<float>& mono, int sampleRate) {
  const uint_t win = 1024, hop = 512;
  aubio_tempo_t* tempo = new_aubio_tempo("default", win, hop, uint_t(sampleRate));
  fvec_t* in = new_fvec(hop);
  fvec_t* out = new_fvec(2);
  std::vector<double> beats;
  for (size_t pos = 0; pos + hop <= mono.size(); pos += hop) {
    for (uint_t i = 0; i < hop; ++i) in->data[i] = mono[pos + i];
    aubio_tempo_do(tempo, in, out);
    if (out->data[0] != 0) {
      double t = aubio_tempo_get_last_s(tempo);
      if (t >= 0 && (beats.empty() || t > beats.back())) beats.push_back(t);
    }
  }
  del_aubio_tempo(tempo);
  del_fvec(in);
  del_fvec(out);
  return beats;
}

}  // namespace vt::bench
