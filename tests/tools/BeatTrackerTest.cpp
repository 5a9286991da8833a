// The beat tracker on songs of our own synthesizer with known beats: the metrical level, the
// phase, the downbeats and the tempo through steps and ramps; the same grid for the same song
// encoded differently; and the tempo map the synthesizer plays from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/analysis/AudioAnalysis.h"
#include "tools/Arrangement.h"
#include "tools/BeatCorpus.h"
#include "tools/ToolRunner.h"

namespace vt::tools {
namespace {

using test::TempDir;

// Share of `est` within `window` of some time in `ref` (each used once), after the first 5 s.
double Hits(const std::vector<double>& est, const std::vector<double>& ref, double window) {
  std::vector<bool> used(ref.size(), false);
  int hits = 0, count = 0;
  for (double e : est) {
    if (e < 5.0) continue;
    ++count;
    for (size_t k = 0; k < ref.size(); ++k)
      if (!used[k] && std::fabs(ref[k] - e) <= window) {
        used[k] = true;
        ++hits;
        break;
      }
  }
  return count > 0 ? double(hits) / count : 0.0;
}

CorpusSong Song(const char* name, SongStyle style, double bpm, double seconds) {
  CorpusSong s;
  s.name = name;
  s.recipe.title = name;
  s.recipe.style = style;
  s.recipe.bpm = bpm;
  s.recipe.seed = 5;
  s.seconds = seconds;
  return s;
}

struct TrackCase {
  const char* name;
  CorpusSong song;
};
void PrintTo(const TrackCase& c, std::ostream* os) { *os << c.name; }

std::vector<TrackCase> Cases() {
  std::vector<TrackCase> out;
  out.push_back({"steady_house", Song("steady", SongStyle::House, 128, 30)});
  // Octave bass and open hats on every "and": the backbeat still says which level is the beat.
  out.push_back({"disco_offbeats", Song("disco", SongStyle::Disco, 112, 30)});
  // Kicks off the beat, swung: the dotted and the doubled grids both lose.
  out.push_back({"swung_lofi", Song("lofi", SongStyle::LoFi, 88, 36)});
  {
    CorpusSong s = Song("step", SongStyle::Techno, 126, 34);
    s.recipe.tempo = {{0, 120}, {28, 120}, {28, 136}};
    out.push_back({"tempo_step", s});
  }
  {
    CorpusSong s = Song("ramp", SongStyle::House, 115, 34);
    s.recipe.tempo = {{0, 104}, {8, 104}, {60, 128}};
    out.push_back({"tempo_ramp", s});
  }
  {
    CorpusSong s = Song("threes", SongStyle::House, 144, 30);
    s.recipe.beatsPerBar = 3;
    s.recipe.kick = "x...........";
    s.recipe.snare = "....x...x...";
    s.recipe.hat = "x.x.x.x.x.x.";
    s.recipe.chordRhythm = "....x...x...";
    s.recipe.bassLine = "r-----......";
    out.push_back({"bars_of_three", s});
  }
  return out;
}

class BeatTrackerTest : public ::testing::TestWithParam<TrackCase> {};

TEST_P(BeatTrackerTest, FindsTheBeatsBarsAndTempo) {
  const CorpusSong& song = GetParam().song;
  AudioData audio;
  BeatCorpus::Render(song, audio);
  BeatTruth truth = BeatCorpus::Truth(song);
  AnalysisResult a;
  std::string err;
  ASSERT_TRUE(AudioAnalysis::Analyse(audio, a, nullptr, err)) << err;
  ASSERT_GE(a.beats.size(), 20u);
  ASSERT_EQ(a.tempo.size(), a.beats.size());
  // The beats (not the off-beats, not a grid at another level) within 70 ms, both ways.
  EXPECT_GE(Hits(a.beats, truth.beats, 0.07), 0.9) << "found beats off the true ones";
  EXPECT_GE(Hits(truth.beats, a.beats, 0.07), 0.9) << "true beats without a found one";
  // Within 20 ms nearly everywhere (a ramp through bars without kick or snare is followed
  // less closely there).
  EXPECT_GE(Hits(a.beats, truth.beats, 0.02), 0.85) << "beats more than 20 ms off";
  // Bars: the metre and the downbeats.
  EXPECT_EQ(a.beatsPerBar, song.recipe.beatsPerBar);
  std::vector<double> down;
  for (size_t d : a.downbeats) down.push_back(a.beats[d]);
  EXPECT_GE(Hits(down, truth.downbeats, 0.07), 0.8) << "downbeats off the bar starts";
  // The tempo curve follows the map: at every found beat within 4 % of the true local tempo.
  int wrong = 0;
  for (size_t i = 0; i + 1 < a.beats.size(); ++i) {
    auto it = std::lower_bound(truth.beats.begin(), truth.beats.end(), a.beats[i]);
    if (it == truth.beats.begin() || it == truth.beats.end()) continue;
    double trueBpm = 60.0 / (*it - *(it - 1));
    wrong += std::fabs(a.tempo[i] / trueBpm - 1) > 0.04;
  }
  EXPECT_LE(wrong, int(a.beats.size() / 10)) << "beats with a tempo off the map";
  EXPECT_EQ(a.steady, song.recipe.tempo.empty());
}

INSTANTIATE_TEST_SUITE_P(Songs, BeatTrackerTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Re-encoded, dithered or a little quieter: the same beats and the same bars.
TEST(BeatStabilityTest, EncodingsGiveTheSameGrid) {
  CorpusSong song = Song("stable", SongStyle::Trance, 140, 30);
  AudioData original;
  BeatCorpus::Render(song, original);
  TempDir dir;
  AnalysisResult first;
  for (const std::string& version : BeatCorpus::Versions()) {
    SCOPED_TRACE(version);
    AudioData audio;
    std::string err;
    ASSERT_TRUE(BeatCorpus::Reencode(original, version, dir / "scratch.ogg", audio, err)) << err;
    AnalysisResult a;
    ASSERT_TRUE(AudioAnalysis::Analyse(audio, a, nullptr, err)) << err;
    if (version == "original") {
      first = a;
      continue;
    }
    ASSERT_EQ(a.beats.size(), first.beats.size());
    EXPECT_EQ(a.downbeats, first.downbeats);
    EXPECT_EQ(a.beatsPerBar, first.beatsPerBar);
    for (size_t i = 0; i < a.beats.size(); ++i)
      EXPECT_NEAR(a.beats[i], first.beats[i], 0.005) << "beat " << i;
  }
}

// Beat times through steps and ramps of the tempo map, against the closed forms.
TEST(TempoMapTest, BeatTimesFollowStepsAndRamps) {
  struct Case {
    std::vector<TempoPoint> map;
    double beat, seconds;
  };
  const Case cases[] = {
      {{}, 10, 10 * 60.0 / 120},
      {{{0, 120}, {16, 120}, {16, 150}}, 24, 16 * 0.5 + 8 * 0.4},
      {{{0, 100}, {60, 130}}, 60, 60.0 * 60 / 30 * std::log(1.3)},
      {{{0, 100}, {60, 130}}, 80, 60.0 * 60 / 30 * std::log(1.3) + 20 * 60.0 / 130},
      {{{8, 90}, {8, 180}}, 10, 8 * 60.0 / 90 + 2 * 60.0 / 180},
  };
  for (const Case& c : cases) {
    Arrangement a = Arrangement::Make(120, 30);
    a.tempo = c.map;
    EXPECT_NEAR(a.BeatTime(c.beat), c.seconds, 1e-9) << "beat " << c.beat;
  }
  // A steady song keeps its exact bar times (the demo songs' audio must not change).
  Arrangement steady = Arrangement::Make(128, 30);
  EXPECT_EQ(steady.BarTime(7), 7 * (240.0 / 128));
}

// The beats command prints the grid it found: a facts line, then time, tempo and bar.beat.
TEST(BeatsCommandTest, PrintsBeatsBarsAndTempo) {
  TempDir dir;
  ASSERT_EQ(test::ToolRunner::Run(
                {"synth", "--click", "120", "--seconds", "10", "-o", dir / "c.wav", "--quiet"})
                .status,
            0);
  auto r = test::ToolRunner::Run({"beats", dir / "c.wav", "--quiet"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.out.rfind("bpm=120.00 ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("metre=4 tempo=steady"), std::string::npos) << r.out;
  // The click track's first click is at 0.5 s and every fourth click is accented.
  EXPECT_NE(r.out.find("\n0.5000\t120.00\t"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\t3.1\n"), std::string::npos) << r.out;
  EXPECT_EQ(test::ToolRunner::Run({"beats"}).status, 2);
  EXPECT_EQ(test::ToolRunner::Run({"beats", dir / "missing.wav", "--quiet"}).status, 1);
}

// A click track that steps from 120 to 150 BPM after 30 s, made as a user would: both halves
// from the synth command, joined end to end. Every click is a beat, there is no other beat,
// and the tempo after the step is 150, not a level that fits both halves badly.
TEST(TempoStepTest, ClickTrackStepIsFollowedExactly) {
  TempDir dir;
  ASSERT_EQ(test::ToolRunner::Run(
                {"synth", "--click", "120", "--seconds", "30", "-o", dir / "a.wav", "--quiet"})
                .status,
            0);
  ASSERT_EQ(test::ToolRunner::Run({"synth", "--click", "150", "--seconds", "30", "--first", "0",
                                   "-o", dir / "b.wav", "--quiet"})
                .status,
            0);
  AudioData a, b;
  std::string err;
  ASSERT_TRUE(format::AudioFile::Read(dir / "a.wav", a, err)) << err;
  ASSERT_TRUE(format::AudioFile::Read(dir / "b.wav", b, err)) << err;
  ASSERT_EQ(a.sampleRate, b.sampleRate);
  ASSERT_EQ(a.channels, b.channels);
  a.samples.insert(a.samples.end(), b.samples.begin(), b.samples.end());
  std::vector<double> clicks;
  for (double t = 0.5; t < 30 - 1e-9; t += 0.5) clicks.push_back(t);
  for (double t = 30; t < 60 - 1e-9; t += 0.4) clicks.push_back(t);
  AnalysisResult r;
  ASSERT_TRUE(AudioAnalysis::Analyse(a, r, nullptr, err)) << err;
  std::vector<double> found;  // the clicks each beat lands on, within 10 ms
  for (double beat : r.beats) {
    auto near = std::find_if(clicks.begin(), clicks.end(),
                             [&](double c) { return std::fabs(c - beat) <= 0.010; });
    EXPECT_NE(near, clicks.end()) << "a beat between clicks at " << beat;
    if (near != clicks.end()) found.push_back(*near);
  }
  EXPECT_EQ(found, clicks);
  EXPECT_FALSE(r.steady);
  ASSERT_FALSE(r.tempo.empty());
  EXPECT_NEAR(r.tempo[r.tempo.size() / 4], 120, 1);
  EXPECT_NEAR(r.tempo[r.tempo.size() * 3 / 4], 150, 1);
}

}  // namespace
}  // namespace vt::tools
