// Composer: turns a song recipe and its arrangement into the note events the synthesizer plays:
// drum hits from the style's patterns, a bass line on the chord roots, chords, an arpeggio and a
// lead melody built from a seeded two-bar motif that follows the harmony, plus the section
// dynamics (gain automation) and the kick times that the mix ducks against.
#pragma once

#include <vector>

#include "tools/Arrangement.h"
#include "tools/SongRecipe.h"

namespace vt::tools {

enum class Inst {
  Kick,
  Snare,
  Clap,
  HatClosed,
  HatOpen,
  Shaker,
  Crash,
  Riser,
  Bass,
  Pad,
  Stab,
  Keys,
  Lead,
  Arp,
  Crackle
};
enum class BassSound { Sub, Saw, Reese, Pluck };
enum class LeadSound { SuperSaw, Square, Soft, Mallet };

struct NoteEvent {
  Inst inst = Inst::Kick;
  double time = 0;   // seconds from the song start
  double dur = 0.1;  // seconds the note is held
  float midi = 60;
  float vel = 1;       // 0..1
  float bright = 0.5;  // 0..1, filter opening for the sounds that have one
};

struct GainPoint {
  double time;
  float gain;
};

struct Composition {
  std::vector<NoteEvent> events;  // sorted by time
  std::vector<GainPoint> gain;    // master automation, linear between points
  std::vector<double> kicks;      // times the mix ducks against
  double sidechainDepth = 0.5;    // 0..1
  BassSound bass = BassSound::Saw;
  LeadSound lead = LeadSound::SuperSaw;
  double seconds = 0;  // music length, without the reverb tail
};

class Composer {
 public:
  static Composition Compose(const SongRecipe& recipe, const Arrangement& arrangement);
  // MIDI note of a scale degree (0-based, may be negative or beyond 6) above the tonic.
  static int DegreeToMidi(int tonic, SongMode mode, int degree);
};

}  // namespace vt::tools
