// OnsetDetector: the first stage of AudioAnalysis, the onsets of a mono signal in time order,
// each with the value of its detection function there (its strength). One implementation per
// build: the desktop asks aubio's "hfc" detector (AubioOnsets.cpp, aubio opened at run time);
// the page, which has no aubio, computes the same detection function itself (SpectralOnsets,
// wired in web/PageOnsets.cpp). Any thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/analysis/AudioAnalysis.h"

namespace vt::tools {

class OnsetDetector {
 public:
  // fraction 0..0.6 of the whole analysis (the onsets are most of its time).
  using Progress = std::function<void(double fraction)>;
  // False with the reason when the detector cannot run (aubio missing, a sample rate it refuses).
  static bool Detect(const std::vector<float>& mono, int sampleRate, std::vector<Onset>& out,
                     const Progress& progress, std::string& err);
};

}  // namespace vt::tools
