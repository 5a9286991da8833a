// Chart reading and pool filling for a long song: a chart of 10,000 entries read into the entry
// list and the 20 pool rows rebuilt from it (the work of SpawnLevel once the pool exists), and
// the reading alone. Target: at most 10 ms for the whole set-up.
// BM_CachedLevelLoadPath goes the game's own way: a cached level file (a 0.2 s song and a chart
// of N entries) opened by AssetBundler::DownLoadLevel, which checks the chart, then the spawner's
// set-up from it. The 2-entry case is the fixed cost (zip, song decode); the difference to it is
// what the chart costs on that path. Target: at most 2 ms for the chart of 10,000 entries.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "content/AssetBundler.h"
#include "content/DataManager.h"
#include "platform/device/Log.h"
#include "platform/engine/Engine.h"
#include "platform/format/Chart.h"
#include "platform/format/LevelFile.h"
#include "platform/services/Services.h"
#include "platform/sound/AudioWriter.h"
#include "platform/storage/DataFolder.h"
#include "run/SpawnNode.h"
#include "scene/Builders.h"
#include "scene/LayerWiring.h"
#include "tests/sound/TestAudio.h"

namespace {

std::string LongChart(int n) {
  static const int kTypes[] = {13, 5, 22, -20, 10, 3, 23, -11, 1, 0, 12, -21};
  vt::format::Chart chart;
  chart.entries.reserve(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k)
    chart.entries.push_back({kTypes[k % 12], 2.5 + 1.75 * k, k % 97 == 0 ? 1 : 0});
  return chart.ToJson();
}

struct TrackScene {
  vt::Engine engine;
  SceneContext ctx;
  SpawnNode* spawn = nullptr;
  AssetBundler* bundler = nullptr;

  explicit TrackScene(int entries) {
    ctx.engine = &engine;
    ctx.root = engine.CreateObject("GamePlay");
    ctx.world = engine.CreateObject("World", ctx.root);
    BuildTrack(ctx);
    spawn = SpawnNode::instance;
    bundler = engine.CreateObject("AssetBundler", ctx.root)->AddComponent<AssetBundler>();
    WireAssetBundler(*bundler);
    InfoDataLevel lv;
    lv.timesong = 300.f;
    lv.sizeball = 2.f;
    DataManager::listLevels = {lv};
    bundler->strData = LongChart(entries);
  }
};

void BM_SpawnLevel10k(benchmark::State& state) {
  TrackScene scene(10000);
  scene.spawn->SpawnLevel();  // the pool is built once in the scene's life
  for (auto _ : state) {
    scene.spawn->SpawnLevel();
    benchmark::DoNotOptimize(scene.spawn->iTotalNode);
  }
  if (!SpawnNode::isLoadDone || scene.spawn->iTotalNode != 10000) state.SkipWithError("bad chart");
}
BENCHMARK(BM_SpawnLevel10k)->Unit(benchmark::kMillisecond);

void BM_FirstSpawnLevel10k(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<TrackScene>(10000);
    state.ResumeTiming();
    scene->spawn->SpawnLevel();  // builds the 20 rows, then reads and fills
    benchmark::DoNotOptimize(scene->spawn->iTotalNode);
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstSpawnLevel10k)->Unit(benchmark::kMillisecond);

void BM_ReadChart10k(benchmark::State& state) {
  const std::string text = LongChart(10000);
  std::vector<InfoDataNode> out;
  std::string error;
  for (auto _ : state) {
    SpawnNode::ReadChart(text, 2.f, out, error);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_ReadChart10k)->Unit(benchmark::kMillisecond);

void BM_CachedLevelLoadPath(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  testaudio::TempDir dir;
  vt::DataFolder folder(dir.File("data"));
  folder.Create();
  std::string error;
  auto song = testaudio::Tone(0.2);
  std::vector<uint8_t> ogg =
      vt::AudioWriter::WriteMemory(*song, vt::AudioFileFormat::OggVorbis, &error);
  // Written as the pack step writes it: the song stored, the chart deflated.
  std::string zipError;
  bool written = vt::format::LevelFile::Write(folder.PathOf("datalevel_1").string(), 1, ogg,
                                              LongChart(entries - 1), zipError);
  if (ogg.empty() || !written) {
    state.SkipWithError("fixture failed");
    return;
  }
  vt::DataFolder* savedFolder = vt::Services::dataFolder;
  vt::Services::dataFolder = &folder;
  TrackScene scene(1);
  InfoDataLevel lv;
  lv.timesong = 300.f;
  lv.sizeball = 2.f;
  DataManager::listLevels = {lv, lv};
  // No GamePlayManager: the spawner reads the catalog entry of level 0, the same as level 1 here.
  scene.spawn->SpawnLevel();  // the pool exists from here on, as in the game after the first run
  for (auto _ : state) {
    scene.bundler->DownLoadLevel(1);
    scene.spawn->SpawnLevel();
    benchmark::DoNotOptimize(scene.spawn->iTotalNode);
  }
  if (!scene.bundler->isLoadDone || scene.spawn->iTotalNode != entries - 1)
    state.SkipWithError("the level did not load");
  vt::Services::dataFolder = savedFolder;
}
BENCHMARK(BM_CachedLevelLoadPath)
    ->Arg(2)
    ->Arg(10000)
    ->Arg(100000)
    ->ArgName("entries")
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
