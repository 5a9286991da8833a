// AudioAnalysis: tempo, beats, onsets and loudness of a song. aubio gives the onsets (refined on
// the waveform to about a millisecond), a first tempo and a beat phase; the beat grid is then one
// tempo for the whole song, fitted by least squares to the onsets that fall on it, with the
// tempo octave and the beat-versus-off-beat phase checked against the onset weights (kick and
// snare bands) and the section edges. Rows placed on these beats meet the sound, not the
// detector's latency. Needs aubio; assumes the steady tempo of produced music.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/format/AudioFile.h"

namespace vt::tools {

using format::AudioData;

struct Onset {
  double time = 0;     // seconds
  float strength = 0;  // detection function value at the onset
};

struct AnalysisResult {
  double duration = 0;
  double bpm = 0;
  std::vector<double> beats;      // seconds, strictly increasing
  std::vector<bool> beatOnOnset;  // the beat was pulled onto a detected onset
  std::vector<Onset> onsets;      // seconds, strictly increasing
  double frameSeconds = 0;        // length of one loudness frame
  std::vector<float> energyDb;    // loudness per frame, dB relative to full scale
};

class AudioAnalysis {
 public:
  using Progress = std::function<void(double fraction)>;
  static bool Analyse(const AudioData& audio, AnalysisResult& out, const Progress& progress,
                      std::string& err);
};

}  // namespace vt::tools
