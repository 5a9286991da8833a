// OnsetDetector on the desktop: aubio's "hfc" detector (see OnsetDetector.h), aubio opened at
// run time (Aubio.h).
#include "platform/analysis/Aubio.h"
#include "platform/analysis/OnsetDetector.h"

namespace vt::tools {

bool OnsetDetector::Detect(const std::vector<float>& mono, int sr, std::vector<Onset>& out,
                           const Progress& progress, std::string& err) {
  // A window of two hops, not four: the detector works out the phase of every bin, which this
  // use never needs, and half the bins halve that. Every onset is refined on the waveform
  // afterwards, so the shorter window costs no precision. (A longer hop would: it misses
  // single clicks.)
  const uint_t hop = sr >= 32000 ? 256 : 128;
  const uint_t win = hop * 2;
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

}  // namespace vt::tools
