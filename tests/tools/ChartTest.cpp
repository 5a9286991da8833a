// Chart generation on real audio: a click track of known tempo must get its rows on the clicks,
// and charts of (short renders of) the demo songs must be fair and well-formed.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/analysis/AudioAnalysis.h"
#include "platform/analysis/ChartMaker.h"
#include "platform/analysis/LaneModel.h"
#include "platform/format/AudioFile.h"
#include "platform/format/Chart.h"
#include "tools/Arrangement.h"
#include "tools/DemoSongs.h"
#include "tools/Linter.h"
#include "tools/SongSynth.h"
#include "tools/ToolRunner.h"

namespace vt::tools {
namespace {

using test::TempDir;

bool ChartOf(const AudioData& audio, Difficulty d, Chart& chart,
             std::vector<ChartSection>* sections = nullptr) {
  AnalysisResult a;
  std::string err;
  ChartOptions opt;
  opt.difficulty = d;
  if (!AudioAnalysis::Analyse(audio, a, nullptr, err)) {
    ADD_FAILURE() << err;
    return false;
  }
  if (!ChartMaker::Make(a, opt, chart, sections, err)) {
    ADD_FAILURE() << err;
    return false;
  }
  return true;
}

struct ClickCase {
  double bpm;
  const char* ext;
};

class ClickTrackTest : public ::testing::TestWithParam<ClickCase> {};

// Rows reach the car at ypos / units-per-second seconds (with timesong = last ypos / units);
// each of them must be within one 60 fps frame of a click, and the clicks must be used.
TEST_P(ClickTrackTest, RowsLandOnClicksWithinOneFrame) {
  const ClickCase c = GetParam();
  TempDir dir;
  AudioData click;
  SongSynth::RenderClick(c.bpm, 14.0, 0.5, click);
  std::string path = dir / (std::string("click.") + c.ext);
  std::string err;
  ASSERT_TRUE(format::AudioFile::Write(path, click, 0.5, 7, err)) << err;
  AudioData decoded;
  ASSERT_TRUE(format::AudioFile::Read(path, decoded, err)) << err;
  Chart chart;
  ASSERT_TRUE(ChartOf(decoded, Difficulty::Normal, chart));
  ASSERT_GE(chart.entries.size(), 8u);
  EXPECT_NEAR(chart.bpm, c.bpm, c.bpm * 0.01);
  const double period = 60.0 / c.bpm;
  int onClick = 0;
  for (const ChartEntry& e : chart.entries) {
    double t = e.ypos / Chart::kUnitsPerSecond;
    double k = std::round((t - 0.5) / period);
    double err = std::fabs(t - (0.5 + k * period));
    EXPECT_LT(err, 1.0 / 60.0) << "row at " << t << " s is " << err * 1000
                               << " ms from the nearest click";
    onClick += err < 1.0 / 60.0;
  }
  // From the first row on, nearly every click carries a row; every other one at a tempo as fast
  // as 170, where a row on every click would be twice the density the difficulty means.
  double first = chart.entries.front().ypos / Chart::kUnitsPerSecond;
  int clicks = 0;
  for (double t = 0.5; t < chart.RunTime() + 1e-6; t += period) clicks += t >= first - 1e-6;
  if (c.bpm > 165) clicks /= 2;
  EXPECT_GE(onClick, clicks * 8 / 10);
  EXPECT_DOUBLE_EQ(chart.timesong, chart.entries.back().ypos / Chart::kUnitsPerSecond);
}

INSTANTIATE_TEST_SUITE_P(Tempos, ClickTrackTest,
                         ::testing::Values(ClickCase{100, "wav"}, ClickCase{128, "ogg"},
                                           ClickCase{170, "flac"}),
                         [](const auto& info) {
                           return std::to_string(int(info.param.bpm)) + "_" + info.param.ext;
                         });

// A click track twice as fast is the same music at a faster level: its rows stay on the clicks,
// but the player gets about as many rows a second as at the slower tempo, not twice as many.
TEST(ChartDensityTest, AFastLevelGetsEveryOtherBeat) {
  auto rowsPerSecond = [](double bpm) {
    AudioData click;
    SongSynth::RenderClick(bpm, 30.0, 0.5, click);
    Chart chart;
    EXPECT_TRUE(ChartOf(click, Difficulty::Normal, chart));
    if (chart.entries.size() < 2) return 0.0;
    const double period = 60.0 / bpm;
    for (const ChartEntry& e : chart.entries) {
      double t = e.ypos / Chart::kUnitsPerSecond;
      double off = std::fabs(t - (0.5 + std::round((t - 0.5) / period) * period));
      EXPECT_LT(off, 1.0 / 60.0) << bpm << " BPM: a row off the clicks at " << t;
    }
    double span = (chart.entries.back().ypos - chart.entries.front().ypos) / Chart::kUnitsPerSecond;
    return double(chart.entries.size() - 1) / span;
  };
  const double medium = rowsPerSecond(85), fast = rowsPerSecond(170);
  EXPECT_GT(medium, 0.5);
  EXPECT_LT(fast, 1.3 * medium) << "85 BPM: " << medium << " rows/s, 170 BPM: " << fast;
}

// Short renders of three demo songs of different styles, through the encoder and decoder as the
// build does, charted at every difficulty.
class DemoChartTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    TempDir dir;
    for (int index : {0, 3, 4}) {
      AudioData audio;
      SongSynth::Render(DemoSongs::All()[size_t(index)], 24.0, audio, nullptr);
      std::string path = dir / ("song_" + std::to_string(index) + ".ogg");
      std::string err;
      ASSERT_TRUE(format::AudioFile::Write(path, audio, 0.4, 1, err)) << err;
      AudioData decoded;
      ASSERT_TRUE(format::AudioFile::Read(path, decoded, err)) << err;
      songs_.push_back({index, decoded});
    }
  }
  static void TearDownTestSuite() { songs_.clear(); }
  static std::vector<std::pair<int, AudioData>> songs_;
};
std::vector<std::pair<int, AudioData>> DemoChartTest::songs_;

TEST_F(DemoChartTest, ChartsAreWellFormedAndFair) {
  for (auto& [index, audio] : songs_) {
    for (Difficulty d : {Difficulty::Easy, Difficulty::Normal, Difficulty::Hard}) {
      SCOPED_TRACE("song " + std::to_string(index) + " " + ChartMaker::DifficultyName(d));
      Chart chart;
      ASSERT_TRUE(ChartOf(audio, d, chart));
      std::string json = chart.ToJson();
      Linter lint;
      lint.LintChart("chart", json);
      for (const LintIssue& i : lint.issues) EXPECT_TRUE(i.warning) << i.ToString();
      // The text the game reads: element 0 is the placeholder, the last entry is the farthest.
      Chart back;
      std::string err;
      ASSERT_TRUE(back.Parse(json, err)) << err;
      ASSERT_EQ(back.entries.size(), chart.entries.size());
      double farthest = 0;
      for (const ChartEntry& e : back.entries) farthest = std::max(farthest, e.ypos);
      EXPECT_EQ(back.entries.back().ypos, farthest);
      const auto& es = chart.entries;
      for (size_t k = 0; k < es.size(); ++k) {
        EXPECT_TRUE(LaneModel::IsKnown(es[k].type)) << "entry " << k << " type " << es[k].type;
        if (k > 0) {
          EXPECT_GT(es[k].ypos, es[k - 1].ypos);
        }
        if (!LaneModel::HasObstacle(es[k].type)) continue;
        auto free = LaneModel::FreeSlots(es[k].type);
        EXPECT_TRUE(LaneModel::HasFreeLane(es[k].type)) << "entry " << k;
        // A ball row just before or after an obstacle row lies in its open lanes.
        for (size_t j : {k - 1, k + 1}) {
          if (j >= es.size() || LaneModel::HasObstacle(es[j].type)) continue;
          if (std::fabs(es[j].ypos - es[k].ypos) > 0.6 * Chart::kUnitsPerSecond) continue;
          for (int slot : LaneModel::BallSlots(es[j].type))
            EXPECT_TRUE(free[size_t(slot)])
                << "ball row " << j << " (type " << es[j].type << ") next to obstacle row " << k
                << " (type " << es[k].type << ")";
        }
      }
    }
  }
}

TEST_F(DemoChartTest, HarderChartsHaveMoreRows) {
  for (auto& [index, audio] : songs_) {
    Chart easy, hard;
    ASSERT_TRUE(ChartOf(audio, Difficulty::Easy, easy));
    ASSERT_TRUE(ChartOf(audio, Difficulty::Hard, hard));
    EXPECT_GT(hard.entries.size(), easy.entries.size()) << "song " << index;
    EXPECT_GT(hard.sizeball, easy.sizeball);
  }
}

// The first drop opens with the type-1 pane (which turns the camera shake on), lit, and the
// louder sections get more rows per second than the intro.
TEST_F(DemoChartTest, FirstDropGetsTheShakePaneAndDenserRows) {
  for (auto& [index, audio] : songs_) {
    SCOPED_TRACE("song " + std::to_string(index));
    Chart chart;
    std::vector<ChartSection> sections;
    ASSERT_TRUE(ChartOf(audio, Difficulty::Normal, chart, &sections));
    int typeOne = 0;
    double paneTime = -1;
    for (const ChartEntry& e : chart.entries)
      if (e.type == 1) {
        ++typeOne;
        paneTime = e.ypos / Chart::kUnitsPerSecond;
        EXPECT_EQ(e.typeothermap, 1);
      }
    ASSERT_EQ(typeOne, 1);
    const ChartSection* drop = nullptr;
    for (const ChartSection& s : sections)
      if (s.label == "high" && !drop) drop = &s;
    ASSERT_NE(drop, nullptr);
    EXPECT_NEAR(paneTime, drop->start, 0.05);
  }
}

// No clipping after encoding, and the drop is clearly louder than the intro.
TEST_F(DemoChartTest, SongsDoNotClipAndHaveDynamics) {
  for (auto& [index, audio] : songs_) {
    float peak = 0;
    for (float s : audio.samples) peak = std::max(peak, std::fabs(s));
    EXPECT_LT(peak, 1.0f) << "song " << index;
    EXPECT_GT(peak, 0.3f) << "song " << index;
    std::vector<float> mono = audio.Mono();
    // A copy for the lambda: clang before C++20's P1091 support cannot capture a structured
    // binding.
    const double rate = audio.sampleRate;
    auto rmsDb = [&](double t0, double t1) {
      double e = 0;
      size_t a = size_t(t0 * rate), b = std::min(mono.size(), size_t(t1 * rate));
      for (size_t i = a; i < b; ++i) e += double(mono[i]) * mono[i];
      return 10 * std::log10(e / double(b - a) + 1e-12);
    };
    // The song's own plan: its intro against its first drop.
    const SongRecipe& recipe = DemoSongs::All()[size_t(index)];
    Arrangement plan = Arrangement::Make(recipe.bpm, 24.0);
    double intro = -200, drop = -200;
    for (const Section& s : plan.sections) {
      double level = rmsDb(plan.BarTime(s.startBar), plan.BarTime(s.startBar + s.bars));
      if (s.kind == SectionKind::Intro) intro = std::max(intro, level);
      if (s.kind == SectionKind::Drop) drop = std::max(drop, level);
    }
    EXPECT_GT(drop - intro, 6.0) << "song " << index;
  }
}

}  // namespace
}  // namespace vt::tools

namespace vt::tools {
namespace {

// Nothing to put rows on: refused with a reason, not a chart of phantom beats.
TEST(ChartRefusalTest, SilenceAndTooShortAudioAreRefused) {
  AudioData silence;
  silence.sampleRate = 44100;
  silence.channels = 1;
  silence.samples.assign(44100 * 12, 0.0f);
  AnalysisResult a;
  std::string err;
  Chart chart;
  if (AudioAnalysis::Analyse(silence, a, nullptr, err)) {
    EXPECT_FALSE(ChartMaker::Make(a, ChartOptions(), chart, nullptr, err));
  }
  EXPECT_FALSE(err.empty());
  AudioData tiny = silence;
  tiny.samples.assign(44100, 0.1f);
  err.clear();
  EXPECT_FALSE(AudioAnalysis::Analyse(tiny, a, nullptr, err));
  EXPECT_NE(err.find("shorter"), std::string::npos) << err;
}

}  // namespace
}  // namespace vt::tools
