// BeatCorpus: see BeatCorpus.h.
#include "tools/BeatCorpus.h"

#include <algorithm>
#include <cmath>

#include "platform/analysis/SynthDsp.h"
#include "tools/SongSynth.h"

namespace vt::tools {

namespace {

// Builds a fixed list of synthesizer recipes, gives the exact beat times of each song, and renders
// or re-encodes its audio. Truth and Render hand the same recipe and length to SongSynth, one for
// the plan and one for the sound, which is what ties the times to the audio. Reencode works on
// samples already rendered and leaves its input unchanged. The seeds are constants, so repeated
// runs start from the same recipes and the same dither noise.
CorpusSong Song(const char* name, SongStyle style, double bpm, uint32_t seed, double seconds) {
  CorpusSong s;
  s.name = name;
  s.recipe.title = name;
  s.recipe.artist = "beat corpus";
  s.recipe.style = style;
  s.recipe.bpm = bpm;
  s.recipe.seed = seed;
  // The seed also picks the key: the root runs from 45 to 56, so seed 11 gives 56 and seed 24
  // wraps to 45. Odd seeds are minor, even ones major.
  s.recipe.root = 45 + int(seed % 12);
  s.recipe.mode = seed % 2 ? SongMode::Minor : SongMode::Major;
  s.seconds = seconds;
  return s;
}

}  // namespace

std::vector<CorpusSong> BeatCorpus::Songs() {
  using S = SongStyle;
  std::vector<CorpusSong> out;
  // Steady songs of the styles the demo catalog uses (their intros are quiet, their drops have
  // fills, the longer ones a break without kick).
  out.push_back(Song("steady-house-128", S::House, 128, 11, 70));
  out.push_back(Song("steady-disco-112", S::Disco, 112, 12, 70));
  out.push_back(Song("steady-techno-134", S::Techno, 134, 13, 70));
  out.push_back(Song("steady-synthwave-106", S::Synthwave, 106, 14, 75));
  out.push_back(Song("steady-trance-140", S::Trance, 140, 15, 65));
  out.push_back(Song("steady-tropical-118", S::Tropical, 118, 16, 70));
  {
    CorpusSong s = Song("swing-lofi-88", S::LoFi, 88, 17, 75);
    out.push_back(s);
  }
  {
    CorpusSong s = Song("swing-house-122", S::House, 122, 18, 70);
    s.recipe.swing = 0.33f;
    out.push_back(s);
  }
  // Syncopation: kicks on the "and"s against a plain backbeat.
  out.push_back(Song("syncopated-electro-150", S::Electro, 150, 19, 60));
  out.push_back(Song("syncopated-breakbeat-162", S::Breakbeat, 162, 20, 60));
  {
    CorpusSong s = Song("syncopated-pop-100", S::ChillPop, 100, 21, 70);
    // Sixteen characters span a bar of four beats, four to a beat. The kicks fall on steps 0, 6,
    // 10 and 13, so only the first is on a beat, while the snare keeps to steps 4 and 12.
    s.recipe.kick = "x.....x...x..x..";
    s.recipe.snare = "....x.......x...";
    out.push_back(s);
  }
  // Half-time and double-time drums: either level is a fair reading.
  {
    CorpusSong s = Song("halftime-140", S::Trance, 140, 22, 60);
    s.recipe.kick = "x.........x.....";
    // A single snare on step 8, the third beat, makes the bar sound like two slow beats, so 70 is
    // as fair a reading as 140.
    s.recipe.snare = "........x.......";
    s.octaveAmbiguous = true;
    out.push_back(s);
  }
  {
    CorpusSong s = Song("doubletime-86", S::Synthwave, 86, 23, 75);
    s.recipe.kick = "x...x...x...x...";
    // The snare falls halfway between the kicks, so a drum sounds every half beat and 86 can be
    // read as 172.
    s.recipe.snare = "..x...x...x...x.";
    s.recipe.hat = "xxxxxxxxxxxxxxxx";
    s.octaveAmbiguous = true;
    out.push_back(s);
  }
  {
    CorpusSong s = Song("dnb-172", S::DrumAndBass, 172, 24, 55);
    s.octaveAmbiguous = true;
    out.push_back(s);
  }
  // Bars of three.
  {
    CorpusSong s = Song("threes-144", S::House, 144, 25, 60);
    // With three beats the bar has twelve steps, so each pattern string below is twelve characters
    // long.
    s.recipe.beatsPerBar = 3;
    s.recipe.kick = "x...........";
    s.recipe.snare = "....x...x...";
    s.recipe.hat = "x.x.x.x.x.x.";
    s.recipe.chordRhythm = "....x...x...";
    s.recipe.bassLine = "r-----......";
    out.push_back(s);
  }
  {
    CorpusSong s = Song("threes-swing-96", S::ChillPop, 96, 26, 75);
    s.recipe.beatsPerBar = 3;
    s.recipe.swing = 0.25f;
    s.recipe.kick = "x.......x...";
    s.recipe.snare = "....x.......";
    s.recipe.hat = "x.x.x.x.x.x.";
    s.recipe.chordRhythm = "x---x---x---";
    s.recipe.bassLine = "r.......f...";
    out.push_back(s);
  }
  // Tempo changes: ramps, steps and drift.
  {
    CorpusSong s = Song("ramp-up-100-130", S::House, 115, 27, 70);
    // The second point holds 100 until beat 16; without it the ramp would begin at beat 0. Beat 64
    // is halfway up the ramp, at 115.
    s.recipe.tempo = {{0, 100}, {16, 100}, {112, 130}};
    s.tempoChanges = true;
    out.push_back(s);
  }
  {
    CorpusSong s = Song("ramp-down-140-118", S::Trance, 128, 28, 65);
    s.recipe.tempo = {{0, 140}, {8, 140}, {120, 118}};
    s.tempoChanges = true;
    out.push_back(s);
  }
  {
    CorpusSong s = Song("step-up-120-138", S::Techno, 128, 29, 65);
    // Two points on beat 64 make the jump, so their order matters: the old tempo first, then the
    // new one.
    s.recipe.tempo = {{0, 120}, {64, 120}, {64, 138}};
    s.tempoChanges = true;
    out.push_back(s);
  }
  {
    CorpusSong s = Song("step-down-132-116", S::Disco, 124, 30, 70);
    s.recipe.tempo = {{0, 132}, {72, 132}, {72, 116}};
    s.tempoChanges = true;
    out.push_back(s);
  }
  {
    CorpusSong s = Song("drift-pop-100", S::ChillPop, 100, 31, 75);
    // A slow sine sampled every 8 beats keeps the tempo within 3 percent of 100: beat 16 gives
    // about 102.9.
    for (int b = 0; b <= 160; b += 8)
      s.recipe.tempo.push_back({double(b), 100.0 * (1.0 + 0.03 * std::sin(b * 0.11))});
    s.tempoChanges = true;
    out.push_back(s);
  }
  {
    CorpusSong s = Song("drift-house-124", S::House, 124, 32, 70);
    dsp::Rng rng(32);
    double bpm = 124;
    for (int b = 0; b <= 200; b += 4) {
      s.recipe.tempo.push_back({double(b), bpm});
      // The step comes after the push, so the first point is exactly 124; the clamp then holds the
      // walk between 120.28 and 127.72.
      bpm = std::clamp(bpm + rng.Bipolar() * 1.2, 124 * 0.97, 124 * 1.03);
    }
    s.tempoChanges = true;
    out.push_back(s);
  }
  return out;
}

BeatTruth BeatCorpus::Truth(const CorpusSong& song) {
  BeatTruth t;
  Arrangement plan = SongSynth::Plan(song.recipe, song.seconds);
  int beats = plan.totalBars * plan.beatsPerBar;
  for (int k = 0; k < beats; ++k) {
    double time = plan.BeatTime(k);
    t.beats.push_back(time);
    // Downbeats reuse the very value stored in beats, so the two lists can be matched exactly. In
    // bars of three they are beats 0, 3, 6 and so on.
    if (k % plan.beatsPerBar == 0) t.downbeats.push_back(time);
  }
  return t;
}

void BeatCorpus::Render(const CorpusSong& song, AudioData& out) {
  SongSynth::Render(song.recipe, song.seconds, out, nullptr);
}

bool BeatCorpus::Reencode(const AudioData& in, const std::string& version,
                          const std::string& scratchPath, AudioData& out, std::string& err) {
  // The copy comes first because the dither and gain versions edit out in place. An unknown
  // version also leaves this copy in out, but returns false with err set.
  out = in;
  if (version == "original") return true;
  if (version == "ogg") {
    if (!format::AudioFile::Write(scratchPath, in, 0.5, 0x56540001u, err)) return false;
    return format::AudioFile::Read(scratchPath, out, err);
  }
  if (version == "dither") {
    // Triangular dither of one 16-bit step, then quantised to 16 bits.
    dsp::Rng rng(7);
    for (float& s : out.samples) {
      double d = (double(rng.Uniform()) - double(rng.Uniform())) / 32768.0;
      // Rounding to a whole step and scaling back leaves only 16-bit levels: with no dither, 0.5
      // becomes 16384 / 32767, about 0.500015.
      s = float(std::round((s + d) * 32767.0) / 32767.0);
    }
    return true;
  }
  if (version == "gain") {
    // The factor is about 0.923; being below 1, it cannot push a sample past its old peak.
    const float g = float(std::pow(10.0, -0.7 / 20.0));
    for (float& s : out.samples) s *= g;
    return true;
  }
  err = "unknown version " + version;
  return false;
}

}  // namespace vt::tools
