// The page's onset detector against the desktop's: the page has no aubio and computes the
// detection function itself, so a song charted in the page must get the onsets (and the
// strengths the chart maker ranks them by) that aubio gives the same audio on the desktop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/analysis/OnsetDetector.h"
#include "platform/analysis/SpectralOnsets.h"
#include "tools/BeatCorpus.h"

namespace vt::tools {
namespace {

// Share of `a`'s onsets with one of `b`'s within `window` seconds.
double Matched(const std::vector<Onset>& a, const std::vector<Onset>& b, double window) {
  if (a.empty()) return 0.0;
  size_t hits = 0;
  for (const Onset& o : a) {
    auto it = std::lower_bound(b.begin(), b.end(), o.time - window,
                               [](const Onset& x, double t) { return x.time < t; });
    hits += it != b.end() && std::fabs(it->time - o.time) <= window;
  }
  return double(hits) / double(a.size());
}

TEST(SpectralOnsetsTest, FindsTheOnsetsAubioFinds) {
  struct Case {
    const char* name;
    SongStyle style;
    double bpm;
    int sampleRate;  // the synthesizer's 44.1 kHz, or resampled to a phone recording's rate
  };
  const Case cases[] = {{"house", SongStyle::House, 124, 44100},
                        {"lofi", SongStyle::LoFi, 86, 44100},
                        {"trance_22k", SongStyle::Trance, 138, 22050}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CorpusSong song;
    song.name = c.name;
    song.recipe.title = c.name;
    song.recipe.style = c.style;
    song.recipe.bpm = c.bpm;
    song.recipe.seed = 11;
    song.seconds = 24;
    AudioData audio;
    BeatCorpus::Render(song, audio);
    std::vector<float> mono = audio.Mono();
    if (c.sampleRate != audio.sampleRate) {
      // Every other sample of a two-tap average: enough of a low-pass for this comparison.
      std::vector<float> half(mono.size() / 2);
      for (size_t i = 0; i < half.size(); ++i) half[i] = 0.5f * (mono[2 * i] + mono[2 * i + 1]);
      mono.swap(half);
    }
    std::vector<Onset> desktop, page;
    std::string err;
    ASSERT_TRUE(OnsetDetector::Detect(mono, c.sampleRate, desktop, nullptr, err)) << err;
    ASSERT_TRUE(SpectralOnsets::Detect(mono, c.sampleRate, page, nullptr, err)) << err;
    ASSERT_GE(desktop.size(), 40u);
    EXPECT_GE(Matched(desktop, page, 0.002), 0.97) << desktop.size() << " vs " << page.size();
    EXPECT_GE(Matched(page, desktop, 0.002), 0.97) << page.size() << " vs " << desktop.size();
    // The strengths on a common scale, so the chart maker's median splits them alike.
    size_t close = 0, compared = 0;
    for (const Onset& o : desktop) {
      auto it = std::find_if(page.begin(), page.end(),
                             [&](const Onset& p) { return std::fabs(p.time - o.time) <= 0.002; });
      if (it == page.end()) continue;
      ++compared;
      close += std::fabs(it->strength - o.strength) <= 0.05f * std::max(1.f, o.strength);
    }
    EXPECT_GE(double(close), 0.95 * double(compared));
  }
}

TEST(SpectralOnsetsTest, RefusesWhatCannotBeAnalysed) {
  std::vector<Onset> out;
  std::string err;
  EXPECT_FALSE(SpectralOnsets::Detect(std::vector<float>(4000, 0.f), 4000, out, nullptr, err));
  EXPECT_NE(err.find("8 kHz"), std::string::npos) << err;
  // Silence: no onset at all, not one at every frame.
  EXPECT_TRUE(SpectralOnsets::Detect(std::vector<float>(44100 * 3, 0.f), 44100, out, nullptr, err));
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace vt::tools
