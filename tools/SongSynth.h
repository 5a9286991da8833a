// SongSynth: renders a song recipe to stereo audio: composes it (Composer), plays every note
// event through its instrument, ducks bass and chords against the kick, adds reverb and a
// tempo-synced echo, follows the section dynamics, then brings the mix to a fixed loudness under
// a look-ahead peak limiter, so no song clips. Also renders the click tracks the chart tests use.
// Deterministic: all randomness comes from the recipe's seed.
#pragma once

#include <functional>

#include "platform/format/AudioFile.h"
#include "tools/Arrangement.h"
#include "tools/SongRecipe.h"

namespace vt::tools {

using format::AudioData;

class SongSynth {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr float kPeakCeiling =
      0.8f;  // leaves room for the encoder's overshoot (up to ~1 dB)

  using Progress = std::function<void(double fraction)>;

  // The section plan Render plays (and so the song's beat times); seconds as for Render.
  static Arrangement Plan(const SongRecipe& recipe, double seconds);
  // seconds > 0 fits the arrangement to that length instead of the recipe's own.
  static void Render(const SongRecipe& recipe, double seconds, AudioData& out,
                     const Progress& progress);
  // Clicks of 20 ms at the given tempo from firstClick seconds on; accented every fourth beat.
  static void RenderClick(double bpm, double seconds, double firstClick, AudioData& out);
};

}  // namespace vt::tools
