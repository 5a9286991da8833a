// The song clock and the tap arithmetic behind the timing settings, on readings made the way an
// output makes them: positions that move a mixing period at a time, read at jittery frame times.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "audio/AudioOffset.h"
#include "audio/SongClock.h"

namespace {

// The position an output with the given mixing period reports at `t` for a song started at 0
// that runs at `rate`: the start of the period being played.
double Stepped(double t, double period, double rate) {
  return std::floor(t * rate / period) * period;
}

}  // namespace

TEST(SongClockTest, FollowsASteppedPositionWithinAMillisecond) {
  struct Case {
    double period, rate, jitter;
  } cases[] = {{1024.0 / 44100.0, 1.0, 0.0},
               {1024.0 / 48000.0, 1.0, 0.004},
               {512.0 / 44100.0, 1.0005, 0.004},  // the output's clock a little fast
               {1024.0 / 44100.0, 0.9995, 0.002}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "period " << c.period << " rate " << c.rate);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> late(0.0, c.jitter);
    SongClock clock;
    clock.Reset(1.0);
    double worst = 0.0;
    for (int f = 0; f < 60 * 30; ++f) {
      const double now = f / 60.0 + late(rng);
      clock.Feed(now, Stepped(now, c.period, c.rate));
      if (f > 120) worst = std::max(worst, std::abs(clock.Estimate(now) - now * c.rate));
    }
    EXPECT_LT(worst, 0.002);
    // Following every reading instead would be off by up to half a period at every frame.
  }
}

TEST(SongClockTest, AJumpInTheSongStartsTheFitOver) {
  SongClock clock;
  clock.Reset(1.0);
  for (int f = 0; f < 180; ++f) clock.Feed(f / 60.0, f / 60.0);
  // A seek back to 0.5 s (a restart, a continue from a held position): the next estimate is the
  // new reading, not a blend with the old line.
  clock.Feed(3.0, 0.5);
  EXPECT_EQ(clock.Count(), 1u);
  EXPECT_NEAR(clock.Estimate(3.0), 0.5, 1e-9);
  EXPECT_NEAR(clock.Estimate(3.1), 0.6, 1e-9);
  // Small wobbles stay in the fit.
  clock.Feed(3.0 + 1 / 60.0, 0.5 + 1 / 60.0 + 0.01);
  EXPECT_EQ(clock.Count(), 2u);
}

TEST(AudioOffsetTest, TapsGiveTheOffsetTheyWereMadeWith) {
  struct Case {
    double offset, jitter;
    int strays;
  } cases[] = {{0.080, 0.020, 0}, {-0.050, 0.020, 0}, {0.080, 0.020, 3}, {0.000, 0.0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << " strays " << c.strays);
    std::mt19937 rng(11);
    std::normal_distribution<double> jitter(0.0, c.jitter > 0 ? c.jitter : 1e-12);
    const double first = 1.0, period = 0.6;
    std::vector<double> taps;
    for (int k = 0; k < 16; ++k) taps.push_back(first + k * period + c.offset + jitter(rng));
    for (int s = 0; s < c.strays; ++s) taps.push_back(first + (3 + s) * period + period / 2);
    double got = 0;
    ASSERT_TRUE(AudioOffset::MedianTapOffset(taps, first, period, got));
    EXPECT_NEAR(got, c.offset, 0.005);
  }
}

TEST(AudioOffsetTest, TooFewUsableTapsGiveNoAnswer) {
  double got = 0;
  EXPECT_FALSE(AudioOffset::MedianTapOffset({}, 1.0, 0.6, got));
  // Every tap halfway between beats: nothing to measure.
  EXPECT_FALSE(AudioOffset::MedianTapOffset({1.3, 1.9, 2.5, 3.1}, 1.0, 0.6, got));
  EXPECT_FALSE(AudioOffset::MedianTapOffset({1.0, 1.6}, 1.0, 0.0, got));
}
