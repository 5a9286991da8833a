// AudioAnalysis: tempo, beats, bars, onsets and loudness of a song, in stages: the onsets
// (OnsetDetector), refined on the waveform to about a millisecond; loudness per frame; each onset
// weighed by its rise in the kick and snare bands; then BeatTracker for the beats, the downbeats
// and the tempo curve, its beats sitting on those onsets. Rows placed on these beats meet the
// sound, not the detector's latency. Needs aubio on the desktop; the page computes the onsets
// itself (SpectralOnsets).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/analysis/BeatTracker.h"
#include "platform/format/AudioFile.h"

namespace vt::tools {

using format::AudioData;

struct Onset {
  double time = 0;     // seconds
  float strength = 0;  // detection function value at the onset
};

struct AnalysisResult {
  double duration = 0;
  double bpm = 0;                 // median tempo
  std::vector<double> beats;      // seconds, strictly increasing
  std::vector<bool> beatOnOnset;  // the beat was pulled onto a detected onset
  std::vector<size_t> downbeats;  // indices into beats where bars start
  int beatsPerBar = 4;
  std::vector<double> tempo;    // BPM at each beat
  bool steady = false;          // one tempo throughout
  std::vector<Onset> onsets;    // seconds, strictly increasing
  double frameSeconds = 0;      // length of one loudness frame
  std::vector<float> energyDb;  // loudness per frame, dB relative to full scale
};

class AudioAnalysis {
 public:
  using Progress = std::function<void(double fraction)>;
  static bool Analyse(const AudioData& audio, AnalysisResult& out, const Progress& progress,
                      std::string& err);
  // The same with the beat tracker's method chosen (the benchmark sets the two side by side).
  static bool Analyse(const AudioData& audio, AnalysisResult& out, const Progress& progress,
                      std::string& err, BeatTracker::Method method);
};

}  // namespace vt::tools
