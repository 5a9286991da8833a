// How long a song takes to decode and a cached level file takes to become a ready clip and
// chart text. The level loader does both on the main thread while the loading bar waits, so a
// cached level should be ready in at most 250 ms. "mode:1" hands the clip over after its first
// segment and decodes the rest while it plays: its time is when the song can start, and
// "whole_ms" is when the last sample is decoded. The game's own path (mode:2) streams the song:
// the clip keeps the encoded bytes and decodes as it plays, so it is ready once the head is
// checked and never holds the PCM ("held_MB" is what the clip holds in memory).
// The three-minute song (sines, drifting stereo, noise and a beat; 44.1 kHz stereo) is rendered
// and encoded once in the setup, which takes a few seconds and is not timed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/bundle/LevelBundle.h"
#include "platform/device/Log.h"
#include "platform/format/Chart.h"
#include "platform/format/LevelFile.h"
#include "platform/sound/AudioWriter.h"
#include "tests/sound/TestAudio.h"

namespace {

struct Fixture {
  testaudio::TempDir dir;
  std::vector<uint8_t> ogg;
  std::string chart;
  std::string levelPath;

  Fixture() {
    auto song = testaudio::Song(180.0);
    std::string error;
    ogg = vt::AudioWriter::WriteMemory(*song, vt::AudioFileFormat::OggVorbis, &error, 0.4);
    if (ogg.empty()) std::fprintf(stderr, "encode failed: %s\n", error.c_str());
    // A chart of a busy song: one node every 0.1 s.
    vt::format::Chart rows;
    for (int i = 0; i < 1800; ++i) rows.entries.push_back({i % 11, 1.0 + i, i % 7 == 0 ? 1 : 0});
    chart = rows.ToJson();
    levelPath = dir.File("datalevel_12");
    // Written as the pack step writes it: the song stored, the chart deflated.
    std::string zipError;
    if (!vt::format::LevelFile::Write(levelPath, 12, ogg, chart, zipError))
      std::fprintf(stderr, "zip failed: %s\n", zipError.c_str());
  }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

// Argument: decode threads (0: the default, one per core up to 8; 1: straight through).
void BM_DecodeOggVorbis3Min(benchmark::State& state) {
  Fixture& f = Shared();
  vt::AudioDecodeLimits limits;
  limits.maxThreads = static_cast<int>(state.range(0));
  size_t pcmBytes = 0;
  for (auto _ : state) {
    std::string error;
    auto clip = vt::AudioClip::LoadMemory(f.ogg.data(), f.ogg.size(), "song", &error, limits);
    if (!clip) {
      state.SkipWithError(error.c_str());
      break;
    }
    pcmBytes = clip->memoryBytes();
    benchmark::DoNotOptimize(clip.get());
  }
  state.counters["ogg_MB"] = static_cast<double>(f.ogg.size()) / (1024.0 * 1024.0);
  state.counters["held_MB"] = static_cast<double>(pcmBytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_DecodeOggVorbis3Min)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

// Argument: 0 decodes the song whole before returning, 1 decodes the rest while it plays, 2
// streams it (the level loader's path).
void BM_OpenCachedLevelToReadyClipAndChart(benchmark::State& state) {
  Fixture& f = Shared();
  vt::LevelBundleLimits limits;
  limits.decodeWhilePlaying = state.range(0) == 1;
  limits.streamSongs = state.range(0) == 2;
  double heldMB = 0.0;
  double wholeSeconds = 0.0;
  for (auto _ : state) {
    std::string error;
    auto start = std::chrono::steady_clock::now();
    auto bundle = vt::LevelBundle::OpenFile(f.levelPath, &error, limits);
    auto clip = bundle ? bundle->LoadAudioClip("song_12", &error) : nullptr;
    auto chart = clip ? bundle->LoadText("level_12", &error) : std::nullopt;
    if (!chart) {
      state.SkipWithError(error.c_str());
      break;
    }
    bundle->Close();
    benchmark::DoNotOptimize(clip.get());
    benchmark::DoNotOptimize(chart->data());
    // Outside the timed part: how long until the song is decoded to its end.
    state.PauseTiming();
    clip->WaitDecoded();
    heldMB = static_cast<double>(clip->memoryBytes()) / (1024.0 * 1024.0);
    wholeSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.ResumeTiming();
  }
  if (state.iterations() > 0)
    state.counters["whole_ms"] = 1000.0 * wholeSeconds / static_cast<double>(state.iterations());
  state.counters["held_MB"] = heldMB;
  state.counters["file_MB"] = static_cast<double>(f.ogg.size()) / (1024.0 * 1024.0);
  state.counters["chart_KB"] = static_cast<double>(f.chart.size()) / 1024.0;
}
BENCHMARK(BM_OpenCachedLevelToReadyClipAndChart)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("mode")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
