// OnsetDetector in the page (see platform/analysis/OnsetDetector.h): there is no aubio in a page,
// so the analysis's onsets are computed by SpectralOnsets, worked like the desktop's detector.
#include "platform/analysis/OnsetDetector.h"
#include "platform/analysis/SpectralOnsets.h"

namespace vt::tools {

bool OnsetDetector::Detect(const std::vector<float>& mono, int sampleRate, std::vector<Onset>& out,
                           const Progress& progress, std::string& err) {
  return SpectralOnsets::Detect(mono, sampleRate, out, progress, err);
}

}  // namespace vt::tools
