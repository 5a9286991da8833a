// BeatTracker: the beat grid of a song from its audio: where the beats are, which of them start
// bars, and how the tempo moves. The game's way (Method::Learned):
//   L1. BeatNet (BeatNet.h): a beat and a downbeat activation per 10 ms frame from a small
//       network trained on General MIDI pieces rendered many ways (tools/beats/train_beats.py).
//   L2. DecodeBeats: Viterbi over the beat interval and the frame within it, so the tempo stays
//       put unless the activation asks for a change; a step is taken at once. Beats above
//       120 BPM cost a little each, and HalveIfDoubled takes every other beat when the downbeat
//       activation marks only every other bar: busy eighths do not double the tempo.
//   then stage 5 below (onto the attacks: one straight grid when the song is steady), and
//   L3. LearnedBars: the metre (two, three or four beats; 6/8 is two) and the downbeats, by
//       Viterbi over the position in the bar on the downbeat activation at the beats, with the
//       cues of stage 6 (taken from the network's own band levels) beside it.
// The hand-made way (Method::HandMade, and the fallback should the network not load) works in
// named stages, each a function of the one before:
//   1. BandFlux: the rise of loudness per 5 ms frame in four bands (low: kick and bass; low-mid:
//      tonal; high-mid: snare and clap; high: hats). Log loudness, so gain changes nothing.
//   2. TempoPath: the beat period over time, from windowed autocorrelation of the onset strength
//      (with its multiples, so bar-length periodicity counts), followed by Viterbi with a cost on
//      tempo changes and a fixed price for a leap, so a steady song stays on one period, a ramp
//      is followed and a step is taken at once.
//   3. ChooseLevel: the metrical level. The path times 1/2, 2/3, 3/4, 1, 4/3, 3/2 and 2 is
//      tracked, and each beat grid is scored by how much of the kick and snare it explains and
//      how many of its beats land on them, with a prior for 80-180 BPM. A dotted-quarter grid
//      on a backbeat loses both ways.
//   4. TrackBeats: dynamic programming over beat positions (the onset strength, kick and snare
//      weighted, against a cost for each interval that departs from the local period).
//   5. PlaceOnAttacks: each beat moved onto the attack it belongs to (the detector's onsets,
//      refined on the waveform), then regularised: one straight grid when the song is steady (no
//      jitter added), else an edge-keeping local straight-line fit, so steps stay sharp.
//   6. FindBars: the metre (three or four beats) and the downbeats, from chord and bass changes
//      (pitch classes per beat), new notes in the tonal band, kicks on the one, snares off it
//      and section edges, by Viterbi over the position in the bar.
#pragma once

#include <cstddef>
#include <vector>

namespace vt::tools {

// An attack the beats may sit on: its time (seconds) and how much it sounds like a kick or a
// snare (0..~2).
struct Attack {
  double time = 0;
  double weight = 0;
};

struct BeatGrid {
  std::vector<double> beats;      // seconds, strictly increasing
  std::vector<bool> onAttack;     // the beat sits on a detected attack
  std::vector<size_t> downbeats;  // indices into beats where a bar starts
  int beatsPerBar = 4;
  double bpm = 0;             // median tempo
  std::vector<double> tempo;  // BPM at each beat (the interval to the next one)
  bool steady = false;        // one tempo for the whole song
};

class BeatTracker {
 public:
  // Learned: stages 1 to 4 are BeatNet's beat activation decoded by a beat-interval pointer,
  // stage 6 its downbeat activation decoded over metres 2, 3 and 4. HandMade: the stages as
  // above. Learned falls back to HandMade if the built-in network does not load.
  enum class Method { Learned, HandMade };
  // Attacks must be sorted by time; they only pull beats onto measured sound (the grid itself
  // comes from the audio).
  static BeatGrid Track(const std::vector<float>& mono, int sampleRate,
                        const std::vector<Attack>& attacks, Method method = Method::Learned);

  // Constant lag of the attack times against the perceived attack (seconds), removed from every
  // beat. Measured on the synthesized corpus (bench/beats).
  static constexpr double kLatency = 0.0;
};

}  // namespace vt::tools
