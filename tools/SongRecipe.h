// SongRecipe: everything that decides one synthesized song: title and artist (written into the
// file's tags), tempo, key and mode, style (drum kit, bass line, instruments), chord progression,
// the seed for its melody and variations, its catalog tag and the length aimed for. Test songs
// may also set a tempo map, the bar length and their own drum patterns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/Arrangement.h"

namespace vt::tools {

enum class SongStyle {
  House,
  Trance,
  Disco,
  DrumAndBass,
  LoFi,
  Electro,
  Techno,
  Breakbeat,
  Tropical,
  ChillPop,
  Synthwave
};
enum class SongMode { Major, Minor, Dorian, HarmonicMinor };

struct SongRecipe {
  std::string title;
  std::string artist;
  double bpm = 120;
  int root = 57;  // MIDI note of the key's tonic (57 = A3)
  SongMode mode = SongMode::Minor;
  SongStyle style = SongStyle::House;
  int progression[4] = {0, 5, 2, 6};  // scale degrees of the four chords of a phrase, 0-based
  uint32_t seed = 1;
  int status = 0;              // catalog tag: 0 none, 1 new, 2 hot
  double targetSeconds = 100;  // the arrangement is fitted to this

  // Beyond the style: empty or negative means the style's own. Patterns have one character per
  // sixteenth of a bar (four per beat) as in the style tables.
  std::vector<TempoPoint> tempo;  // tempo map; empty: `bpm` throughout
  int beatsPerBar = 4;
  float swing = -1;  // share of a sixteenth by which odd sixteenths are late
  std::string kick, snare, hat, chordRhythm, bassLine;
};

}  // namespace vt::tools
