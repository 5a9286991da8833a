// SpectralOnsets: onsets by high-frequency content, computed here without aubio for the page
// (which has no aubio) and worked the way aubio's "hfc" detector is set up by the analysis:
// Hann-windowed spectra of two hops, each bin's log-compressed magnitude weighed by its index, a
// filtered-median threshold over seven frames, a peak (placed between frames by a parabola) that
// is neither in a hop quieter than -60 dB nor within 50 ms of the last onset. So the onsets, and
// the strengths that the chart maker compares, are the desktop's, and the stages after them run
// as they do there. Any thread; no state between calls.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/analysis/AudioAnalysis.h"

namespace vt::tools {

class SpectralOnsets {
 public:
  // Onsets in time order; progress as OnsetDetector's (0..0.6). False for a sample rate below
  // 8 kHz.
  static bool Detect(const std::vector<float>& mono, int sampleRate, std::vector<Onset>& out,
                     const std::function<void(double)>& progress, std::string& err);
};

}  // namespace vt::tools
