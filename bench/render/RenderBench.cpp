// Frames per second of the run scene as the game builds it, drawn off-screen at 540 x 960: the
// tube and its scenery, the node pool's 20 rows of balls and panes, the car with its trails and
// the wind, and the HUD, with the run under way (tests/support/RunScene.h). Each iteration is one
// engine frame plus glFinish, so the time is what the frame really costs on this machine's GL
// (Mesa's llvmpipe here). Counters: fps, draw calls and particles per frame, and the CPU time
// all threads spent per frame (fps depends on how many cores are free).
// Run it with LP_NUM_THREADS=1 or 2 for a one- or two-core machine.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/OffscreenSurface.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/widgets/UiScreen.h"
#include "platform/widgets/UiSystem.h"
#include "support/RunScene.h"

using namespace vt;

namespace {

// CPU time of the whole process (all rasterizer threads) in milliseconds: what a frame costs
// regardless of how many cores other programs leave free.
double ProcessCpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
         (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

void RunScene(benchmark::State& state, int bloom, int msaa, float scale = 1.f) {
  std::string err;
  auto surface = OffscreenSurface::Create(&err);
  if (!surface) {
    state.SkipWithError(("no EGL surfaceless context: " + err).c_str());
    return;
  }
  UiScreen::Reset();
  UiScreen::SetSize(540, 960);
  Input::Reset();
  UiSystem::Reset();
  auto engine = std::make_unique<Engine>();
  Renderer& renderer = engine->Add(std::make_unique<Renderer>(*surface), Slot::Renderer);
  if (!renderer.Init(&err)) {
    state.SkipWithError(err.c_str());
    return;
  }
  renderer.bloom = bloom;
  renderer.msaaSamples = msaa;
  renderer.renderScale = scale;
  engine->Add(std::make_unique<vt::Input>(), vt::Slot::Input);
  engine->Add(std::make_unique<vt::UiSystem>(), vt::Slot::Interface);

  // A chart long enough (about 13 minutes) that the run never ends inside the benchmark.
  auto run = std::make_unique<runscene::RunScene>();
  if (!run->Build(*engine, 2000)) {
    state.SkipWithError("the run scene did not load");
    return;
  }
  engine->Step(Engine::kHeadlessStep);
  run->Start();
  for (int i = 0; i < 120; ++i) engine->Step(Engine::kHeadlessStep);
  glFinish();

  long particles = 0, draws = 0, frames = 0;
  double cpu0 = ProcessCpuMs();
  for (auto _ : state) {
    engine->Step(Engine::kHeadlessStep);
    glFinish();
    particles += run->Particles();
    draws += renderer.stats.drawCalls;
    ++frames;
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["cpu_ms_per_frame"] = (ProcessCpuMs() - cpu0) / std::max(1L, frames);
  state.counters["draw_calls"] = static_cast<double>(draws) / std::max(1L, frames);
  state.counters["particles"] = static_cast<double>(particles) / std::max(1L, frames);
  state.counters["instances"] = renderer.stats.meshInstances;
  state.counters["software"] = renderer.softwareRasterizer() ? 1 : 0;
  state.SetLabel(renderer.softwareRasterizer() ? "software rasterizer" : "GPU");
  run.reset();
  engine.reset();
}

// The defaults the game runs with (bloom and multisampling only on a GPU).
void BM_RunSceneDefault(benchmark::State& state) { RunScene(state, -1, -1); }
// Everything on, for comparison.
void BM_RunSceneBloomMsaa(benchmark::State& state) { RunScene(state, 1, 4); }
// The 3D pass at a lower render scale (argument: percent of the frame's width and height), the
// interface still at full size: what a window on a slow machine steps down to.
void BM_RunSceneRenderScale(benchmark::State& state) {
  RunScene(state, -1, -1, static_cast<float>(state.range(0)) / 100.f);
}

}  // namespace

BENCHMARK(BM_RunSceneDefault)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_RunSceneBloomMsaa)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_RunSceneRenderScale)
    ->Arg(100)
    ->Arg(75)
    ->Arg(50)
    ->ArgName("percent")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();
BENCHMARK_MAIN();
