// BeatNet: how much each 10 ms frame of a song sounds like a beat and like the start of a bar,
// from a small learned network.
//   Features: a log-magnitude filterbank (kBands bands, log-spaced from 40 Hz to 16 kHz) at
//   100 frames a second, against the song's own mean level (so gain changes nothing), with its
//   half-wave rectified rise beside it. tools/beats/train_beats.py trains on exactly these
//   numbers: bench/beats writes them for every training file through this same code.
//   Network: a temporal convolutional network: one convolution over three frames onto the
//   channels, then blocks of dilated three-frame convolutions (dilation 1, 2, 4, ... so the
//   last sees about 20 s of music on either side), each with a residual 1x1 mix, and two
//   sigmoid outputs (beat, downbeat). Plain loops on floats: it runs the same in the browser.
//   Weights: a little-endian blob ("VTBN", a version, the shapes, then the floats), built into
//   the game from BeatNetWeights.inc, which the training script writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vt::tools {

struct BeatFeatures {
  static constexpr int kBands = 40;
  static constexpr int kDims = 2 * kBands;  // the log bands, then their rise
  static constexpr double kFps = 100;
  size_t frames = 0;
  std::vector<float> data;  // frames x kDims, frame-major
  // Where band k sits for a song at this sample rate (its centre, Hz).
  static double CentreHz(int band, int sampleRate);
};

BeatFeatures ComputeBeatFeatures(const std::vector<float>& mono, int sampleRate);

struct BeatActivation {
  std::vector<float> beat, downbeat;  // per 10 ms frame, 0..1
};

class BeatNet {
 public:
  // Parses a weights blob; false and why in err when it is not one this build runs.
  bool Load(const uint8_t* bytes, size_t size, std::string& err);
  bool LoadFile(const std::string& path, std::string& err);
  // The network built into the game; nullptr (and why) if its blob does not load.
  static const BeatNet* BuiltIn(std::string* err = nullptr);

  BeatActivation Run(const BeatFeatures& f) const;
  size_t Parameters() const { return params_.size(); }

 private:
  int inputs_ = 0, channels_ = 0, blocks_ = 0, kernel_ = 0;
  std::vector<float> params_;
  // Offsets into params_.
  size_t inW_ = 0, inB_ = 0, outW_ = 0, outB_ = 0;
  std::vector<size_t> convW_, convB_, mixW_, mixB_;
};

}  // namespace vt::tools
