// DemoSongs: see DemoSongs.h. Tempos span 90..170 BPM, keys and modes vary, and the tags mix new,
// hot and untagged songs so every menu tab has something in it.
#include "tools/DemoSongs.h"

#include <string>

namespace vt::tools {

namespace {
// Supplies a fixed list of song recipes and readable names for their keys and styles. Make fills
// one recipe from a row of arguments, and All builds the list from such rows on its first call and
// then hands out the same one. The name functions only read what they are given.
SongRecipe Make(const char* title, const char* artist, double bpm, int root, SongMode mode,
                SongStyle style, int p0, int p1, int p2, int p3, uint32_t seed, int status,
                double seconds) {
  SongRecipe r;
  r.title = title;
  r.artist = artist;
  r.bpm = bpm;
  r.root = root;
  r.mode = mode;
  r.style = style;
  // Chord roots as scale degrees counted from 0, one per bar. In minor, 0, 5, 2, 6 lie 0, 8, 3 and
  // 10 semitones above the root.
  r.progression[0] = p0;
  r.progression[1] = p1;
  r.progression[2] = p2;
  r.progression[3] = p3;
  r.seed = seed;
  r.status = status;
  r.targetSeconds = seconds;
  return r;
}
}  // namespace

const std::vector<SongRecipe>& DemoSongs::All() {
  using M = SongMode;
  using S = SongStyle;
  // Built once, on the first call, so references to the list and its recipes stay valid while the
  // program runs.
  static const std::vector<SongRecipe> songs = {
      Make("Neon Horizon", "Kilo Vega", 128, 57, M::Minor, S::House, 0, 5, 2, 6, 101, 1, 105),
      Make("Midnight Tube", "The Night Lanes", 140, 54, M::Minor, S::Trance, 0, 5, 3, 4, 202, 2,
           100),
      Make("Sunrise Drive", "Aurora Bits", 112, 50, M::Major, S::Disco, 0, 4, 5, 3, 303, 0, 110),
      Make("Glass Runner", "Mono Pilot", 172, 48, M::Minor, S::DrumAndBass, 0, 5, 6, 4, 404, 2, 80),
      Make("Velvet Static", "Lumen Loop", 92, 51, M::Major, S::LoFi, 3, 2, 1, 4, 505, 0, 120),
      Make("Pulse Cascade", "Hexa Drive", 150, 52, M::HarmonicMinor, S::Electro, 0, 3, 5, 4, 606, 1,
           85),
      Make("Cloud Circuit", "Aurora Bits", 124, 55, M::Major, S::House, 0, 5, 3, 4, 707, 0, 105),
      Make("Iron Bloom", "Static Orchard", 134, 49, M::Minor, S::Techno, 0, 0, 5, 6, 808, 2, 95),
      Make("Hyperlane", "Mono Pilot", 162, 50, M::Dorian, S::Breakbeat, 0, 3, 6, 4, 909, 0, 85),
      Make("Coral Echo", "Paper Comets", 118, 57, M::Major, S::Tropical, 3, 0, 4, 5, 1010, 1, 100),
      Make("Starlight Ferry", "Lumen Loop", 100, 53, M::Major, S::ChillPop, 0, 5, 3, 4, 1111, 0,
           115),
      Make("Chrome Sunset", "The Night Lanes", 106, 52, M::Minor, S::Synthwave, 0, 5, 2, 6, 1212, 2,
           110),
  };
  return songs;
}

const char* DemoSongs::KeyName(const SongRecipe& r) {
  static const char* names[12] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};
  // The returned pointer refers to this per-thread buffer. The next call on the same thread
  // overwrites it, so copy the text before asking for another key.
  static thread_local std::string out;
  const char* mode = r.mode == SongMode::Major           ? "major"
                     : r.mode == SongMode::Dorian        ? "dorian"
                     : r.mode == SongMode::HarmonicMinor ? "harmonic minor"
                                                         : "minor";
  // The double modulo keeps the index in 0..11 for negative roots too: 57 gives 9, "A", and -1
  // gives 11, "B".
  out = std::string(names[((r.root % 12) + 12) % 12]) + " " + mode;
  return out.c_str();
}

// Returns literals, so these pointers stay valid, unlike those from KeyName.
const char* DemoSongs::StyleName(SongStyle s) {
  switch (s) {
    case SongStyle::House:
      return "house";
    case SongStyle::Trance:
      return "trance";
    case SongStyle::Disco:
      return "disco";
    case SongStyle::DrumAndBass:
      return "drum and bass";
    case SongStyle::LoFi:
      return "lo-fi";
    case SongStyle::Electro:
      return "electro";
    case SongStyle::Techno:
      return "techno";
    case SongStyle::Breakbeat:
      return "breakbeat";
    case SongStyle::Tropical:
      return "tropical";
    case SongStyle::ChillPop:
      return "chill pop";
    case SongStyle::Synthwave:
      return "synthwave";
  }
  // Reached only by a value outside the listed styles.
  return "?";
}

}  // namespace vt::tools
