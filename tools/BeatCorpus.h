// BeatCorpus: songs for measuring the beat tracker, rendered by our own synthesizer from recipes
// whose beat times are known exactly: steady songs of several styles, tempo ramps, steps and a
// few percent of drift, swing, syncopated kicks, half-time and double-time drums, bars of three,
// and the usual quiet intros, fills and breaks of the arrangement. Each song also comes in
// re-encodings (Ogg Vorbis through libsndfile, 16-bit dither, a small gain change) that must
// give the same grid.
#pragma once

#include <string>
#include <vector>

#include "platform/format/AudioFile.h"
#include "tools/SongRecipe.h"

namespace vt::tools {

using format::AudioData;

struct CorpusSong {
  std::string name;
  SongRecipe recipe;
  double seconds = 60;
  bool tempoChanges = false;     // ramp, step or drift
  bool octaveAmbiguous = false;  // half- or double-time drums: either level is a fair reading
};

struct BeatTruth {
  std::vector<double> beats;      // seconds
  std::vector<double> downbeats;  // seconds
};

class BeatCorpus {
 public:
  static std::vector<CorpusSong> Songs();
  static BeatTruth Truth(const CorpusSong& song);
  static void Render(const CorpusSong& song, AudioData& out);

  // The re-encodings, by name: "ogg" (Vorbis, quality 0.5, decoded again), "dither" (TPDF to 16
  // bits), "gain" (-0.7 dB). The Ogg one needs a scratch file path.
  static std::vector<std::string> Versions() { return {"original", "ogg", "dither", "gain"}; }
  static bool Reencode(const AudioData& in, const std::string& version,
                       const std::string& scratchPath, AudioData& out, std::string& err);
};

}  // namespace vt::tools
