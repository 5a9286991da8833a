// Composer: see Composer.h. Patterns are written as sixteen-step strings, one character per
// sixteenth note: 'x' a hit ('X' an accent), '.' nothing; bass lines use 'r' root, 'o' octave,
// 'f' fifth, 'l' fifth below, '-' to hold the previous note.
#include "tools/Composer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/analysis/SynthDsp.h"

namespace vt::tools {

namespace {

using K = SectionKind;

// A style's defaults. The patterns are bare pointers to text held elsewhere: string literals from
// KitFor, or strings of the recipe once Writer has overridden them, so a Kit must not outlive its
// recipe.
struct Kit {
  const char* kick;
  const char* snare;
  const char* clap;
  const char* hat;
  const char* openHat;
  const char* shaker;
  const char* bassLine;
  const char* chordRhythm;  // when the chord instrument strikes ('x'), '-' holds
  Inst chordInst;
  bool padInDrop;
  bool sevenths;
  float swing;      // share of a sixteenth by which odd steps are late
  float sidechain;  // ducking depth
  BassSound bass;
  LeadSound lead;
  float leadDensity;  // how busy the melody is, 0..1
  bool crackle;
};

// The initialisers are positional, so a field added to or moved in Kit has to change in every case
// here as well, or a pattern silently lands on the wrong instrument.
Kit KitFor(SongStyle s) {
  switch (s) {
    case SongStyle::House:
      return {"x...x...x...x...",
              "................",
              "....x.......x...",
              "xxxxxxxxxxxxxxxx",
              "..x...x...x...x.",
              "................",
              "..r...r...r..or.",
              "..x..x....x..x..",
              Inst::Stab,
              false,
              true,
              0.05f,
              0.6f,
              BassSound::Saw,
              LeadSound::Square,
              0.6f,
              false};
    case SongStyle::Trance:
      return {"x...x...x...x...",
              "................",
              "....x.......x...",
              "x.x.x.x.x.x.x.x.",
              "..x...x...x...x.",
              "................",
              ".rr.rr.rr.rr.rro",
              "x-------x-------",
              Inst::Pad,
              true,
              false,
              0.0f,
              0.75f,
              BassSound::Saw,
              LeadSound::SuperSaw,
              0.7f,
              false};
    case SongStyle::Disco:
      return {"x...x...x...x...",
              "....x.......x...",
              "................",
              "xxxxxxxxxxxxxxxx",
              "..x...x...x...x.",
              "................",
              "r.o.r.o.r.o.f.o.",
              "x..x..x...x..x..",
              Inst::Keys,
              false,
              true,
              0.08f,
              0.3f,
              BassSound::Pluck,
              LeadSound::Square,
              0.7f,
              false};
    case SongStyle::DrumAndBass:
      return {"x.........x.....",
              "....x.......x...",
              "................",
              "x.x.x.x.x.x.x.x.",
              "..............x.",
              "xxxxxxxxxxxxxxxx",
              "r---------o-----",
              "x-------x-------",
              Inst::Pad,
              true,
              false,
              0.0f,
              0.4f,
              BassSound::Reese,
              LeadSound::Square,
              0.5f,
              false};
    case SongStyle::LoFi:
      return {"x......x..x.....",
              "....x.......x...",
              "................",
              "x.x.x.x.x.x.x.x.",
              "................",
              "................",
              "r-....r...f-..o.",
              "x-------x-----x-",
              Inst::Keys,
              false,
              true,
              0.28f,
              0.15f,
              BassSound::Sub,
              LeadSound::Soft,
              0.4f,
              true};
    case SongStyle::Electro:
      return {"x..x..x...x..x..",
              "................",
              "....x.......x...",
              "xxxxxxxxxxxxxxxx",
              "......x.......x.",
              "................",
              "r.rr.r.ro.r.r.rr",
              "x..x..x...x.....",
              Inst::Stab,
              false,
              false,
              0.0f,
              0.5f,
              BassSound::Saw,
              LeadSound::Square,
              0.75f,
              false};
    case SongStyle::Techno:
      return {"x...x...x...x...",
              "................",
              "....x.......x...",
              "xxxxxxxxxxxxxxxx",
              "..x...x...x...x.",
              "..x...x...x...x.",
              "..r.r.r...r.r.r.",
              "...x.....x....x.",
              Inst::Stab,
              false,
              false,
              0.0f,
              0.65f,
              BassSound::Sub,
              LeadSound::Mallet,
              0.5f,
              false};
    case SongStyle::Breakbeat:
      return {"x.........x.x...",
              "....x..x.x..x...",
              "................",
              "x.x.x.x.x.x.x.x.",
              "......x.......x.",
              "................",
              "r...r.o...r.r...",
              "x.....x...x.....",
              Inst::Stab,
              true,
              false,
              0.0f,
              0.35f,
              BassSound::Reese,
              LeadSound::SuperSaw,
              0.6f,
              false};
    case SongStyle::Tropical:
      return {"x...x...x...x...",
              "................",
              "....x.......x...",
              "..x...x...x...x.",
              "................",
              "xxxxxxxxxxxxxxxx",
              "r..r..r...r..f..",
              "..x..x..x.x..x..",
              Inst::Stab,
              false,
              false,
              0.06f,
              0.45f,
              BassSound::Sub,
              LeadSound::Mallet,
              0.7f,
              false};
    case SongStyle::ChillPop:
      return {"x.......x.x.....",
              "....x.......x...",
              "................",
              "x.x.x.x.x.x.x.x.",
              "..............x.",
              "................",
              "r.......r...f...",
              "x---x---x---x---",
              Inst::Keys,
              true,
              true,
              0.1f,
              0.25f,
              BassSound::Sub,
              LeadSound::Soft,
              0.5f,
              false};
    case SongStyle::Synthwave:
      return {"x.......x.......",
              "....x.......x...",
              "................",
              "x.x.x.x.x.x.x.x.",
              "................",
              "................",
              "r.r.r.r.r.r.r.r.",
              "x-------x-------",
              Inst::Pad,
              true,
              false,
              0.0f,
              0.35f,
              BassSound::Saw,
              LeadSound::SuperSaw,
              0.55f,
              false};
  }
  // Reached only by a value outside the listed styles. The recursion ends after one level because
  // the House case returns.
  return KitFor(SongStyle::House);
}

// Semitone offsets of the seven degrees above the tonic. The tables are static, so the returned
// reference stays valid after the call.
const std::array<int, 7>& ScaleOf(SongMode m) {
  static const std::array<int, 7> major{0, 2, 4, 5, 7, 9, 11};
  static const std::array<int, 7> minor{0, 2, 3, 5, 7, 8, 10};
  static const std::array<int, 7> dorian{0, 2, 3, 5, 7, 9, 10};
  static const std::array<int, 7> harmonic{0, 2, 3, 5, 7, 8, 11};
  switch (m) {
    case SongMode::Major:
      return major;
    case SongMode::Dorian:
      return dorian;
    case SongMode::HarmonicMinor:
      return harmonic;
    case SongMode::Minor:
      break;
  }
  // Minor leaves the switch to arrive here, which also makes it the answer for a value outside the
  // enum.
  return minor;
}

// Rounds towards minus infinity, where plain division rounds towards zero: FloorDiv(-1, 7) is -((1
// + 6) / 7) = -1, while -1 / 7 is 0. DegreeToMidi needs this so that degrees below the tonic fall
// in the octave beneath. The divisor must be positive.
int FloorDiv(int a, int b) { return (a >= 0) ? a / b : -((-a + b - 1) / b); }

// Rhythm templates for one bar of melody; the second bar of a motif ends on a held note.
const char* kLeadBarsA[] = {"x..x..x.x...x.x.", "x.x.x...x.x.x...", "x...x.x...x.x...",
                            "x..x..x...x..x..", "x.xx.x.x..x.x...", "x...x...x.x.x.x."};
const char* kLeadBarsB[] = {"x..x..x.x-------", "x.x.x...x-------", "x...x.x.x-------",
                            "x..x..x...x-----", "x.x.x.x.x.x-----", "x...x...x.------"};

// One note of a two-bar motif, stored as a relative move and not a pitch, so Melody can replay the
// same rhythm and contour over different chords.
struct MotifNote {
  int step;  // 0..31 over two bars
  int len;   // in sixteenths
  int move;  // scale steps from the previous note
  bool strong;
};

// Joins an A bar and a B bar into 32 steps and turns each 'x' into a note that lasts until the
// next 'x' or the end. With the first template of both, the notes start at 0, 3, 6, 8, 12, 14, 16,
// 19, 22 and 24, and the last one is 8 steps long.
std::vector<MotifNote> MakeMotif(dsp::Rng& rng, float density) {
  // Both numbers index the six-entry template arrays, so the range has to follow if templates are
  // added or removed.
  int a = rng.Range(0, 5), b = rng.Range(0, 5);
  // Busier styles draw from the busier templates.
  if (density > 0.65f) a = std::max(a, 2);
  std::string bars = std::string(kLeadBarsA[a]) + kLeadBarsB[b];
  std::vector<MotifNote> out;
  // Repeated entries act as weights: a step of one up or down appears three times each, a leap of
  // three only once each way. The draw below must cover exactly these twelve entries.
  static const int moves[] = {-2, -1, -1, 1, 1, 2, 0, 3, -3, 1, -1, 2};
  for (int s = 0; s < 32; ++s) {
    if (bars[size_t(s)] != 'x') continue;
    // Dots lengthen a melody note just as dashes do, unlike in the bass and chord patterns, where
    // only '-' holds.
    int len = 1;
    while (s + len < 32 && bars[size_t(s + len)] != 'x') ++len;
    MotifNote n;
    n.step = s;
    // The longest run in the present templates is exactly 8, from a hit at step 24 to the end at
    // 32, so the cap takes effect only with sparser ones.
    n.len = std::min(len, 8);
    n.move = moves[rng.Range(0, 11)];
    // Notes on a beat are marked, and Melody pulls these onto a chord tone.
    n.strong = (s % 4) == 0;
    out.push_back(n);
  }
  return out;
}

// Generates the song bar by bar into a Composition. All random choices come from the single rng_,
// so adding, removing or reordering a draw anywhere shifts every draw after it and changes the
// rest of the song for the same seed.
class Writer {
 public:
  // Starts from the style's kit and lets each non-empty recipe pattern replace the matching one.
  // The replaced pointers refer to the recipe's own strings, which therefore must stay alive and
  // unmodified while the Writer is in use.
  Writer(const SongRecipe& r, const Arrangement& a)
      : r_(r), a_(a), kit_(KitFor(r.style)), rng_(r.seed * 7919u + 17u) {
    // A bar of 4 beats has 16 steps and one of 3 beats has 12. Pattern strings keep their sixteen
    // characters, and the surplus is not played in the shorter bar.
    steps_ = 4 * a.beatsPerBar;
    // Equals the bar length divided by steps_. A 2 s bar of 4 beats gives 0.125 s, and a 1.5 s bar
    // of 3 beats gives 1.5 / 16 * 4 / 3 = 0.125 s too.
    step16_ = a.BarSeconds() / 16.0 * (4.0 / a.beatsPerBar);
    if (!r.kick.empty()) kit_.kick = r.kick.c_str();
    // A recipe's own snare pattern also silences the style's clap, which would otherwise keep
    // playing its backbeat on top.
    if (!r.snare.empty()) {
      kit_.snare = r.snare.c_str();
      kit_.clap = "................";
    }
    if (!r.hat.empty()) kit_.hat = r.hat.c_str();
    if (!r.chordRhythm.empty()) kit_.chordRhythm = r.chordRhythm.c_str();
    if (!r.bassLine.empty()) kit_.bassLine = r.bassLine.c_str();
    // A negative swing keeps the style's value. Zero is a real setting and forces straight timing.
    if (r.swing >= 0) kit_.swing = r.swing;
    // Moves the root by octaves into 60..71 for the melody: 57 becomes 69.
    leadBase_ = r.root;
    while (leadBase_ < 60) leadBase_ += 12;
    while (leadBase_ >= 72) leadBase_ -= 12;
    // Moves the root by octaves into 28..39 for the bass: 57 goes to 45 and then 33. The second
    // loop lifts roots that were too low to begin with.
    bassBase_ = r.root;
    while (bassBase_ >= 40) bassBase_ -= 12;
    while (bassBase_ < 28) bassBase_ += 12;
    // Both motifs are drawn before any velocity variation uses the generator, so edits to the
    // drums or chords leave the melody's material as it was.
    motif_ = MakeMotif(rng_, kit_.leadDensity);
    motif2_ = MakeMotif(rng_, kit_.leadDensity);
  }

  // Sections are generated in order, but events within a bar are appended instrument by
  // instrument, so the list has to be sorted by time before it is returned.
  Composition Run() {
    Composition c;
    c.sidechainDepth = kit_.sidechain;
    c.bass = kit_.bass;
    c.lead = kit_.lead;
    for (size_t si = 0; si < a_.sections.size(); ++si) {
      const Section& s = a_.sections[si];
      for (int b = 0; b < s.bars; ++b) Bar(s, b, c);
      Automation(s, c);
    }
    c.seconds = a_.BarTime(a_.totalBars);
    // A single event covers the whole song and runs one second past the end of the music.
    if (kit_.crackle) Add(c, Inst::Crackle, 0, c.seconds + 1.0, 60, 0.5f, 0.5f);
    // The stable sort keeps events with equal times in the order they were generated, which makes
    // the result fully determined by the code above and not by the sort's implementation.
    std::stable_sort(c.events.begin(), c.events.end(),
                     [](const NoteEvent& x, const NoteEvent& y) { return x.time < y.time; });
    std::sort(c.kicks.begin(), c.kicks.end());
    return c;
  }

 private:
  // Start of a sixteenth in seconds, with odd steps delayed by the swing. At a steady tempo it is
  // a multiple of step16_; otherwise the position goes through BeatTime so that it follows the
  // tempo. Step 6 of bar 2 in four beats is beat 8 + 6 / 4 = 9.5, and with a swing of 0.05 step 3
  // counts as 3.05 sixteenths.
  double StepTime(int bar, int step) const {
    if (!a_.Steady()) {
      double sixteenths = step + (step % 2 == 1 ? kit_.swing : 0.0f);
      return a_.BeatTime(double(bar) * a_.beatsPerBar + sixteenths / 4.0);
    }
    double t = a_.BarTime(bar) + step * step16_;
    if (step % 2 == 1) t += kit_.swing * step16_;
    return t;
  }

  // The progression repeats every four bars, counted from the start of the song and not of the
  // section. The extra + 4 keeps the index in 0..3 for a negative bar: -1 gives 3.
  int ChordDegree(int bar) const { return r_.progression[((bar % 4) + 4) % 4]; }

  // Stacks every other scale degree on the chord's degree. The results are degrees, not semitones,
  // and may pass 6: degree 4 gives 4, 6, 8, where 8 is degree 1 an octave up.
  std::vector<int> ChordTones(int bar, bool sevenths) const {
    int d = ChordDegree(bar);
    std::vector<int> t = {d, d + 2, d + 4};
    if (sevenths) t.push_back(d + 6);
    return t;
  }

  int Midi(int tonic, int degree) const { return Composer::DegreeToMidi(tonic, r_.mode, degree); }

  // Chord voiced into one octave above `low`, so successive chords move by small steps.
  std::vector<int> Voicing(int bar, int low, bool sevenths) const {
    std::vector<int> out;
    for (int deg : ChordTones(bar, sevenths)) {
      // Each tone is shifted by octaves on its own, which inverts the chord where needed. With
      // root 60 in major, degree 0 and low 55, the tones 60, 64, 67 become 60, 64, 55.
      int m = Midi(r_.root, deg);
      while (m < low) m += 12;
      while (m >= low + 12) m -= 12;
      out.push_back(m);
    }
    // Ascending order matters to Arp, which takes v[0] as the lowest tone.
    std::sort(out.begin(), out.end());
    return out;
  }

  // A small loudness variation. Each call uses up one random draw, even if Add then clamps the
  // result away.
  float Human() { return rng_.Bipolar() * 0.05f; }

  // The single place where events are made. Callers may pass a velocity outside 0..1, for instance
  // 1.0 plus a positive variation, because it is clamped here. Kick times are copied to the
  // ducking list at the same moment, so the two cannot drift apart.
  void Add(Composition& c, Inst inst, double t, double dur, float midi, float vel, float bright) {
    NoteEvent e;
    e.inst = inst;
    e.time = t;
    e.dur = dur;
    e.midi = midi;
    e.vel = std::clamp(vel, 0.0f, 1.0f);
    e.bright = std::clamp(bright, 0.0f, 1.0f);
    c.events.push_back(e);
    if (inst == Inst::Kick) c.kicks.push_back(t);
  }

  // Plays one bar of a drum pattern and stops at the end of the string or of the bar, whichever
  // comes first. Hits off the beat get 85 % of the velocity unless they are written as the accent
  // 'X'.
  void Pattern(Composition& c, Inst inst, const char* p, int bar, float vel, float bright = 0.5f) {
    for (int s = 0; s < steps_ && p[s]; ++s) {
      char ch = p[s];
      if (ch != 'x' && ch != 'X') continue;
      float v = vel * (ch == 'X' ? 1.0f : (s % 4 == 0 ? 1.0f : 0.85f)) + Human();
      Add(c, inst, StepTime(bar, s), step16_, 60, v, bright);
    }
  }

  void Drums(const Section& s, int b, int bar, Composition& c) {
    // Progress through the section, 0 in the first bar and 1 in the last. A one-bar section counts
    // as complete, which also avoids dividing by zero.
    float p = s.bars > 1 ? float(b) / float(s.bars - 1) : 1.0f;
    bool lastBar = b == s.bars - 1;
    switch (s.kind) {
      case K::Intro:
        Pattern(c, Inst::HatClosed, kit_.hat, bar, 0.3f + 0.2f * p);
        if (b >= s.bars / 2 && s.bars > 1) Pattern(c, Inst::Kick, kit_.kick, bar, 0.7f);
        // An intro at the very start of the song gets no crash; only a first intro that begins
        // later does.
        if (b == 0 && s.occurrence == 0 && bar > 0)
          Add(c, Inst::Crash, StepTime(bar, 0), 2.0, 60, 0.4f, 0.5f);
        break;
      case K::Verse:
        Pattern(c, Inst::Kick, kit_.kick, bar, 0.9f);
        Pattern(c, Inst::Snare, kit_.snare, bar, 0.75f);
        Pattern(c, Inst::Clap, kit_.clap, bar, 0.75f);
        Pattern(c, Inst::HatClosed, kit_.hat, bar, 0.5f);
        if (b % 4 == 3) Pattern(c, Inst::HatOpen, kit_.openHat, bar, 0.4f);
        break;
      case K::Build: {
        // The kick stops after the first beat of the last bar so the drop lands with a jolt.
        Pattern(c, Inst::Kick, lastBar && s.bars > 1 ? "x..............." : "x...x...x...x...", bar,
                0.8f + 0.2f * p);
        // The roll doubles in density twice. In an eight-bar build p is b / 7, so bars 0 to 3 play
        // quarters, 4 and 5 play eighths, and 6 and 7 play sixteenths.
        const char* roll =
            p < 0.5f ? "x...x...x...x..." : (p < 0.8f ? "x.x.x.x.x.x.x.x." : "xxxxxxxxxxxxxxxx");
        // With one bar p is 1, which would choose the full roll throughout, so the whole
        // acceleration is packed into this bar instead.
        if (s.bars == 1) roll = "x.x.x.x.xxxxxxxx";
        Pattern(c, Inst::Snare, roll, bar, 0.35f + 0.6f * p);
        Pattern(c, Inst::HatClosed, "x.x.x.x.x.x.x.x.", bar, 0.4f + 0.3f * p);
        // One riser stretches over the entire build, so it is added in the first bar only.
        if (b == 0) Add(c, Inst::Riser, StepTime(bar, 0), s.bars * a_.BarSeconds(), 60, 0.8f, 0.5f);
        break;
      }
      case K::Drop:
        Pattern(c, Inst::Kick, kit_.kick, bar, 1.0f);
        Pattern(c, Inst::Snare, kit_.snare, bar, 0.9f);
        Pattern(c, Inst::Clap, kit_.clap, bar, 0.9f);
        Pattern(c, Inst::HatClosed, kit_.hat, bar, 0.6f);
        Pattern(c, Inst::HatOpen, kit_.openHat, bar, 0.55f);
        Pattern(c, Inst::Shaker, kit_.shaker, bar, 0.45f);
        if (b % 8 == 0) Add(c, Inst::Crash, StepTime(bar, 0), 2.5, 60, b == 0 ? 0.9f : 0.6f, 0.5f);
        // A fill on the fourth beat of every fourth bar, on top of the regular snare. Bars of 12
        // steps end before the fill's first hit and play none of it.
        if (b % 4 == 3) Pattern(c, Inst::Snare, "............xxxx", bar, 0.6f);
        break;
      case K::Break:
        Pattern(c, Inst::HatClosed, "x...x...x...x...", bar, 0.3f);
        if (b >= s.bars / 2) Pattern(c, Inst::Clap, kit_.clap, bar, 0.4f);
        if (b == 0) Add(c, Inst::Crash, StepTime(bar, 0), 2.0, 60, 0.5f, 0.5f);
        break;
      case K::Outro:
        // The kick stays for the first half, rounded up: three bars out of five.
        if (b < (s.bars + 1) / 2 || s.bars == 1) Pattern(c, Inst::Kick, kit_.kick, bar, 0.85f);
        Pattern(c, Inst::HatClosed, kit_.hat, bar, 0.45f * (1.0f - 0.5f * p));
        if (b == 0) Add(c, Inst::Crash, StepTime(bar, 0), 2.5, 60, 0.6f, 0.5f);
        break;
    }
  }

  void BassLine(const Section& s, int b, int bar, Composition& c) {
    float p = s.bars > 1 ? float(b) / float(s.bars - 1) : 1.0f;
    // Higher chord roots are brought back to within an octave of the bass base, so the line keeps
    // its register as the chords change.
    int root = Midi(bassBase_, ChordDegree(bar));
    while (root >= bassBase_ + 12) root -= 12;
    // A fixed seven semitones, not looked up in the scale.
    int fifth = root + 7;
    auto line = [&](const char* pat, float vel, float bright) {
      for (int st = 0; st < steps_ && pat[st]; ++st) {
        char ch = pat[st];
        if (ch == '.' || ch == '-') continue;
        // Only '-' holds a bass note; a '.' ends it. "r---------o-----" is a root of 10 steps
        // followed by an octave of 6.
        int len = 1;
        while (st + len < steps_ && pat[st + len] == '-') ++len;
        // A character other than 'o', 'f' or 'l' plays the root.
        int m = ch == 'o' ? root + 12 : ch == 'f' ? fifth : ch == 'l' ? fifth - 12 : root;
        Add(c, Inst::Bass, StepTime(bar, st), len * step16_ * 0.92, float(m), vel + Human(),
            bright);
      }
    };
    switch (s.kind) {
      case K::Verse:
        line(kit_.bassLine, 0.75f, 0.35f);
        break;
      case K::Drop:
        line(kit_.bassLine, 0.95f, 0.6f + 0.2f * float(b % 2));
        break;
      case K::Build:
        // A longer build drops the bass in its last bar, the one where the kick also falls silent
        // after the first beat.
        if (b < s.bars - 1 || s.bars == 1)
          line(p < 0.5f ? kit_.bassLine : "r.r.r.r.r.r.r.r.", 0.7f + 0.2f * p, 0.3f + 0.5f * p);
        break;
      case K::Break:
        if (b >= s.bars / 2)
          Add(c, Inst::Bass, StepTime(bar, 0), a_.BarSeconds() * 0.95, float(root), 0.5f, 0.15f);
        break;
      case K::Outro:
        if (b < (s.bars + 1) / 2 || s.bars == 1) line(kit_.bassLine, 0.7f, 0.3f);
        break;
      case K::Intro:
        break;
    }
  }

  void Chords(const Section& s, int b, int bar, Composition& c) {
    float p = s.bars > 1 ? float(b) / float(s.bars - 1) : 1.0f;
    double barSec = a_.BarSeconds();
    // Held slightly longer than the bar so that consecutive chords overlap without a gap.
    auto pad = [&](float vel, float bright) {
      for (int m : Voicing(bar, 55, false))
        Add(c, Inst::Pad, StepTime(bar, 0), barSec * 1.02, float(m), vel, bright);
    };
    auto strike = [&](const char* rhythm, float vel, float bright) {
      std::vector<int> v = Voicing(bar, 57, kit_.sevenths);
      for (int st = 0; st < steps_ && rhythm[st]; ++st) {
        if (rhythm[st] != 'x') continue;
        int len = 1;
        while (st + len < steps_ && rhythm[st + len] == '-') ++len;
        // Stabs last at most two steps however long the pattern holds them. Other instruments
        // follow the pattern, less 5 % to separate repeated chords.
        double dur =
            kit_.chordInst == Inst::Stab ? std::min(len, 2) * step16_ : len * step16_ * 0.95;
        // Drawn once per strike, so the notes of a chord stay balanced against each other.
        float hv = vel + Human();
        for (int m : v) Add(c, kit_.chordInst, StepTime(bar, st), dur, float(m), hv, bright);
      }
    };
    switch (s.kind) {
      case K::Intro:
        if (kit_.chordInst == Inst::Keys) strike(kit_.chordRhythm, 0.45f, 0.4f);
        pad(0.55f, 0.2f + 0.3f * p);
        break;
      case K::Verse:
        strike(kit_.chordRhythm, 0.6f, 0.45f);
        // The soft pad goes under other chord instruments only. When the pad is already playing
        // the rhythm, it would double itself.
        if (kit_.chordInst != Inst::Pad) pad(0.3f, 0.3f);
        break;
      case K::Build:
        if (kit_.chordInst == Inst::Pad)
          pad(0.6f, 0.3f + 0.6f * p);
        else
          strike("x.x.x.x.x.x.x.x.", 0.5f + 0.3f * p, 0.2f + 0.7f * p);
        break;
      case K::Drop:
        strike(kit_.chordRhythm, 0.8f, 0.75f);
        if (kit_.padInDrop && kit_.chordInst != Inst::Pad) pad(0.45f, 0.6f);
        break;
      case K::Break:
        pad(0.8f, 0.45f);
        break;
      case K::Outro:
        pad(0.55f, 0.4f * (1.0f - 0.5f * p));
        break;
    }
  }

  // Runs up and down the triad, with index 3 standing for the lowest tone an octave higher. The
  // figure has eight notes, so it lasts a full bar of 16 steps at everySteps 2 and half of one at
  // 1.
  void Arp(int bar, float vel, float bright, Composition& c, int everySteps) {
    std::vector<int> v = Voicing(bar, 64, false);
    static const int order[] = {0, 1, 2, 3, 2, 1, 0, 3};
    for (int st = 0; st < steps_; st += everySteps) {
      int i = order[(st / everySteps) % 8];
      int m = i == 3 ? v[0] + 12 : v[size_t(i)];
      Add(c, Inst::Arp, StepTime(bar, st), step16_ * everySteps * 0.9, float(m),
          vel * (st % 4 == 0 ? 1.0f : 0.8f) + Human(), bright);
    }
  }

  // Plays two bars of a motif starting at `bar`; the degree state carries over between calls.
  void Melody(const std::vector<MotifNote>& motif, int bar, int barsLeft, float vel, float bright,
              int octaveUp, bool resolve, Composition& c) {
    for (size_t i = 0; i < motif.size(); ++i) {
      const MotifNote& n = motif[i];
      int nb = bar + n.step / 16;
      // Steps ascend, so the first note beyond the section's end means the remaining ones are
      // beyond it as well. This cuts a motif that starts in the last bar of an odd-length section.
      if (n.step / 16 >= barsLeft) break;
      if (n.step % 16 >= steps_) continue;  // shorter bars leave out the motif's last beat
      int deg = leadDeg_ + n.move;
      if (deg < 3 || deg > 13) deg = leadDeg_ - n.move;  // turn around at the edges of the range
      std::vector<int> tones = ChordTones(nb, false);
      bool last = i + 1 == motif.size();
      // Notes on a beat move to the nearest chord tone, while the others keep their scale step as
      // passing notes. The last note of a resolving phrase may only land on the chord's root.
      if (n.strong || (last && resolve)) {
        int best = deg, bestDist = 99;
        for (int t : tones) {
          for (int o = -14; o <= 21; o += 7) {
            int cand = t + o;
            if (last && resolve && cand % 7 != ((tones[0] % 7) + 7) % 7) continue;
            int d = std::abs(cand - deg);
            // The strict comparison lets the first candidate win a tie: for degree 8 over the
            // tones 0, 2, 4, both 7 and 9 are one step away and 7 is kept. The bounds also discard
            // the negative candidates that the wide octave search produces.
            if (d < bestDist && cand >= 2 && cand <= 14) {
              bestDist = d;
              best = cand;
            }
          }
        }
        deg = best;
      }
      // The snapped degree, not the planned one, is the starting point of the next move.
      leadDeg_ = deg;
      int m = Midi(leadBase_, deg) + 12 * octaveUp;
      Add(c, Inst::Lead, StepTime(nb, n.step % 16), n.len * step16_ * 0.9, float(m), vel + Human(),
          bright);
    }
  }

  void Leads(const Section& s, int b, int bar, Composition& c) {
    float p = s.bars > 1 ? float(b) / float(s.bars - 1) : 1.0f;
    switch (s.kind) {
      case K::Verse:
        if (b >= s.bars / 2) Arp(bar, 0.35f, 0.35f, c, 2);
        break;
      case K::Build:
        Arp(bar, 0.4f + 0.4f * p, 0.3f + 0.6f * p, c, p < 0.5f ? 2 : 1);
        break;
      case K::Drop:
        // A motif takes two bars, so it starts on even bars only. Bars 0 and 1 of each group of
        // four play the first motif, and bars 2 and 3 the second, which resolves.
        if (b % 2 == 0) {
          bool second = (b / 2) % 2 == 1;
          // Every four-bar phrase starts from the tonic an octave up, so the line cannot wander
          // further with each repeat.
          if (b % 4 == 0) leadDeg_ = 7;
          Melody(second ? motif2_ : motif_, bar, s.bars - b, 0.8f, 0.7f, s.occurrence > 0 ? 0 : 0,
                 second, c);
        }
        if (s.occurrence > 0) Arp(bar, 0.3f, 0.5f, c, 2);
        break;
      case K::Break:
        if (b < s.bars / 2) Arp(bar, 0.3f, 0.3f, c, 2);
        // In an eight-bar break the melody starts at bars 4 and 6, taking over from the arpeggio.
        if (b % 2 == 0 && b >= s.bars / 2) {
          if (b % 4 == 0) leadDeg_ = 7;
          Melody(motif_, bar, s.bars - b, 0.5f, 0.35f, 0, false, c);
        }
        break;
      case K::Intro:
        if (b >= s.bars / 2 && s.bars > 1) Arp(bar, 0.25f, 0.25f, c, 4);
        break;
      case K::Outro:
        break;
    }
  }

  // The order of these calls fixes both the sequence of random draws and the order of simultaneous
  // events after the stable sort.
  void Bar(const Section& s, int b, Composition& c) {
    int bar = s.startBar + b;
    Drums(s, b, bar, c);
    BassLine(s, b, bar, c);
    Chords(s, b, bar, c);
    Leads(s, b, bar, c);
  }

  // Each section sets a level at its start and another 10 ms before its end. The next section's
  // first point then makes the change a very short ramp instead of a slope across the whole
  // section. The outro instead reaches silence exactly at its end.
  void Automation(const Section& s, Composition& c) {
    double t0 = a_.BarTime(s.startBar), t1 = a_.BarTime(s.startBar + s.bars);
    auto add = [&](double t, float g) { c.gain.push_back({t, g}); };
    switch (s.kind) {
      case K::Intro:
        add(t0, 0.5f);
        add(t1 - 0.01, 0.6f);
        break;
      case K::Verse:
        add(t0, 0.64f);
        add(t1 - 0.01, 0.66f);
        break;
      case K::Build:
        add(t0, 0.5f);
        add(t1 - 0.01, 0.72f);
        break;
      case K::Drop:
        add(t0, 1.0f);
        add(t1 - 0.01, 1.0f);
        break;
      case K::Break:
        add(t0, 0.55f);
        add(t1 - 0.01, 0.6f);
        break;
      case K::Outro: {
        add(t0, 0.75f);
        add(t0 + (t1 - t0) * 0.4, 0.7f);
        add(t1, 0.0f);
        break;
      }
    }
  }

  // Held by reference: both arguments of the constructor must outlive the Writer.
  const SongRecipe& r_;
  const Arrangement& a_;
  Kit kit_;
  dsp::Rng rng_;
  double step16_ = 0.1;
  int steps_ = 16;  // sixteenths in a bar
  int leadBase_ = 60;
  int bassBase_ = 36;
  // Scale degree of the last melody note, kept from one Melody call to the next; 7 is the tonic
  // one octave above leadBase_.
  int leadDeg_ = 7;
  std::vector<MotifNote> motif_, motif2_;
};

}  // namespace

// Splits the degree into an octave and an index 0..6. From tonic 57 in minor, degree 9 is octave
// 1, index 2, giving 57 + 12 + 3 = 72, and degree -1 is octave -1, index 6, giving 57 - 12 + 10 =
// 55.
int Composer::DegreeToMidi(int tonic, SongMode mode, int degree) {
  const std::array<int, 7>& sc = ScaleOf(mode);
  int oct = FloorDiv(degree, 7);
  int idx = degree - oct * 7;
  return tonic + 12 * oct + sc[size_t(idx)];
}

Composition Composer::Compose(const SongRecipe& recipe, const Arrangement& arrangement) {
  Writer w(recipe, arrangement);
  return w.Run();
}

}  // namespace vt::tools
