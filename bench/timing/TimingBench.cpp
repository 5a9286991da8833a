// timing_bench: the tap test of the timing panel against simulated players. Each trial is one
// test as the panel runs it (sixteen counted beats 0.6 s apart) by a player whose taps come
// `offset` late with Gaussian jitter; the figure is how far the recovered offset is from the one
// put in. Two ways of timing the taps:
//   exact:  each tap at its own moment (a touch screen's event time stamps);
//   frames: each tap seen at the start of the next 60 fps frame and timed, as the panel does, by
//           the smoothed song clock fed with a stepped output position (1024-sample periods at
//           44.1 kHz) — the frame's quantisation is part of the error.
// Counters: mean_err_ms, p95_err_ms, max_err_ms over the trials, per case (arguments: offset ms,
// jitter ms as the standard deviation of a tap's timing).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "audio/AudioOffset.h"
#include "audio/SongClock.h"

namespace {

constexpr double kFirst = 3.4, kPeriod = 0.6;
constexpr int kBeats = 16, kTrials = 2000;

void Report(benchmark::State& state, std::vector<double>& err) {
  std::sort(err.begin(), err.end());
  double mean = 0;
  for (double e : err) mean += e;
  state.counters["mean_err_ms"] = mean / err.size() * 1e3;
  state.counters["p95_err_ms"] = err[static_cast<std::size_t>(0.95 * (err.size() - 1))] * 1e3;
  state.counters["max_err_ms"] = err.back() * 1e3;
}

void BM_TapsExact(benchmark::State& state) {
  const double offset = state.range(0) / 1000.0, jitter = state.range(1) / 1000.0;
  std::vector<double> err;
  for (auto _ : state) {
    err.clear();
    std::mt19937 rng(5);
    std::normal_distribution<double> noise(0.0, 1.0);
    for (int trial = 0; trial < kTrials; ++trial) {
      std::vector<double> taps;
      for (int k = 0; k < kBeats; ++k)
        taps.push_back(kFirst + k * kPeriod + offset + jitter * noise(rng));
      double got = 0;
      if (!AudioOffset::MedianTapOffset(taps, kFirst, kPeriod, got)) got = 1e9;
      err.push_back(std::abs(got - offset));
    }
  }
  Report(state, err);
}

void BM_TapsOnFrames(benchmark::State& state) {
  const double offset = state.range(0) / 1000.0, jitter = state.range(1) / 1000.0;
  const double period = 1024.0 / 44100.0, frame = 1.0 / 60.0;
  std::vector<double> err;
  for (auto _ : state) {
    err.clear();
    std::mt19937 rng(9);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::uniform_real_distribution<double> phase(0.0, frame);
    for (int trial = 0; trial < kTrials / 4; ++trial) {
      // The track starts at a random moment inside a frame.
      const double start = phase(rng);
      std::vector<double> due;
      for (int k = 0; k < kBeats; ++k)
        due.push_back(start + kFirst + k * kPeriod + offset + jitter * noise(rng));
      SongClock clock;
      clock.Reset(1.0);
      std::vector<double> taps;
      std::size_t next = 0;
      for (int f = 1; f * frame < start + kFirst + kBeats * kPeriod + 1.0; ++f) {
        const double now = f * frame;
        const double song = std::max(0.0, std::floor((now - start) / period) * period);
        clock.Feed(now, song);
        while (next < due.size() && due[next] <= now) {
          taps.push_back(clock.Estimate(now));
          ++next;
        }
      }
      double got = 0;
      if (!AudioOffset::MedianTapOffset(taps, kFirst, kPeriod, got)) got = 1e9;
      // A tap seen at the next frame start is half a frame late on average: the panel measures
      // the delay as the run will meet it, so it belongs to the offset.
      err.push_back(std::abs(got - offset - frame / 2));
    }
  }
  Report(state, err);
}

BENCHMARK(BM_TapsExact)->Args({80, 20})->Args({80, 0})->Args({-40, 20})->Iterations(1);
BENCHMARK(BM_TapsOnFrames)->Args({80, 20})->Args({80, 0})->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
