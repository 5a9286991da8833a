// One headless frame of a busy run: 20 moving rows of 8 trigger colliders (the row's own collider,
// five balls, two obstacles) riding a track container, the car's collider, 300 running tweens and
// 50 waiting routines. Target: a median frame of at most 50 µs.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/engine/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/SphereCollider.h"
#include "platform/tween/Tweens.h"

using namespace vt;

namespace {

struct Counter : Component {
  int enters = 0;
  void OnTriggerEnter(Collider&) override { ++enters; }
};

struct Waiter : Component {
  bool flag = false;
  Routine WaitLong() {
    for (;;) co_await Seconds{1e6};
  }
  Routine WaitFlag() {
    for (;;) {
      co_await Until{[this] { return flag; }};
      flag = false;
    }
  }
};

struct Scene {
  Engine engine;
  GameObject* car = nullptr;
  int tweens = 0;

  explicit Scene(bool withPhysics = true, bool withTweens = true, bool withRoutines = true) {
    GameObject* track = engine.CreateObject("Track");
    car = engine.CreateObject("Car");
    car->tag = "player";
    if (withPhysics) car->AddComponent<BoxCollider>(Vec3(1.f));
    car->AddComponent<Counter>();

    for (int r = 0; r < 20; ++r) {
      GameObject* row = engine.CreateObject("Node", track);
      row->transform.localPosition = Vec3(0, 0, 4.f + 4.f * r);
      if (withPhysics) row->AddComponent<BoxCollider>(Vec3(5.f, 1.f, 0.25f));
      row->AddComponent<Counter>();
      for (int b = 0; b < 5; ++b) {
        GameObject* ball = engine.CreateObject("Ball", row);
        ball->tag = "balltrue";
        ball->transform.localPosition = Vec3(-2.f + b, 0.f, 0.f);
        if (withPhysics) ball->AddComponent<SphereCollider>(0.4f);
        ball->AddComponent<Counter>();
        if (withTweens) {
          // Balls bob or pulse, as the rows' effects do.
          if (b % 2 == 0)
            DOScale(ball->transform, 0.8f, 0.4f)
                .SetEase(Ease::InOutSine)
                .SetLoops(-1, LoopType::Yoyo);
          else
            DOLocalMoveY(ball->transform, 0.3f, 0.5f)
                .SetEase(Ease::OutSine)
                .SetLoops(-1, LoopType::Yoyo);
          ++tweens;
        }
      }
      GameObject* spikes[2];
      for (int o = 0; o < 2; ++o) {
        GameObject* obstacle = engine.CreateObject("Obstacle", row);
        obstacle->tag = "ballfalse";
        obstacle->transform.localPosition = Vec3(o == 0 ? -2.5f : 2.5f, 0.f, 0.f);
        if (withPhysics) obstacle->AddComponent<BoxCollider>(Vec3(1.f));
        spikes[o] = obstacle;
      }
      if (withTweens) {
        // The counter-phase spike pulse: one looping sequence per row.
        Sequence s = Sequence::Create();
        s.Append(DOScaleY(spikes[0]->transform, 1.f, 0.4f).From(0.f).SetEase(Ease::Linear))
            .Join(DOScaleY(spikes[1]->transform, 0.f, 0.4f).From(1.f).SetEase(Ease::Linear))
            .Append(DOScaleY(spikes[0]->transform, 0.f, 0.4f).SetEase(Ease::Linear))
            .Join(DOScaleY(spikes[1]->transform, 1.f, 0.4f).SetEase(Ease::Linear))
            .SetLoops(-1);
        ++tweens;
        // And a glass shine sweeping to and fro.
        DOLocalRotate(row->transform, Vec3(0, 0, 10), 0.8f).SetLoops(-1, LoopType::Yoyo);
        ++tweens;
        ++tweens;  // counted below with the wheels
      }
    }
    if (withTweens) {
      tweens -= 20;
      // The run movement: the container carries every row past the car; its restart teleports.
      DOLocalMoveZ(track->transform, -80.f, 8.f).SetEase(Ease::Linear).SetLoops(-1);
      ++tweens;
      // Counters, wheels and a camera-style move make up the rest of the 300.
      for (int i = 0; tweens < 300; ++i, ++tweens) {
        GameObject* w = engine.CreateObject("Wheel", car);
        if (i % 3 == 0)
          DOLocalRotate(w->transform, Vec3(142, 0, 0), 0.25f)
              .SetEase(Ease::Linear)
              .SetLoops(-1, LoopType::Incremental);
        else if (i % 3 == 1)
          Tweens::Count(
              0, 100000, 1000.f, [](int) {}, nullptr, w);
        else
          DOLocalMove(w->transform, Vec3(1, 2, 3), 3.f).SetLoops(-1, LoopType::Yoyo);
      }
    }
    if (withRoutines) {
      GameObject* host = engine.CreateObject("Routines");
      for (int i = 0; i < 50; ++i) {
        auto* w = host->AddComponent<Waiter>();
        if (i % 2 == 0)
          w->StartCoroutine(w->WaitLong());
        else
          w->StartCoroutine(w->WaitFlag());
      }
    }
    // Let everything start and the rows reach the car.
    for (int i = 0; i < 120; ++i) engine.Step(Engine::kHeadlessStep);
  }
};

void BM_Frame(benchmark::State& state) {
  Scene scene;
  if (Tweens::ActiveCount() != 300) state.SkipWithError("scene does not hold 300 tweens");
  if (PhysicsSystem::Of(scene.engine).colliderCount() != 161)
    state.SkipWithError("not 161 colliders");
  for (auto _ : state) scene.engine.Step(Engine::kHeadlessStep);
  state.counters["enters/frame"] = benchmark::Counter(
      static_cast<double>(scene.car->GetComponent<Counter>()->enters) / state.iterations());
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The same frame split by system, to see where the time goes.
void BM_FramePhysicsOnly(benchmark::State& state) {
  Scene scene(true, false, false);
  GameObject* track = scene.engine.FindByPath("Track");
  float z = 0.f;
  for (auto _ : state) {
    z -= 10.f / 60.f;
    if (z < -80.f) z = 0.f;
    track->transform.localPosition.z = z;
    scene.engine.Step(Engine::kHeadlessStep);
  }
}
BENCHMARK(BM_FramePhysicsOnly)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_FrameTweensOnly(benchmark::State& state) {
  Scene scene(false, true, false);
  for (auto _ : state) scene.engine.Step(Engine::kHeadlessStep);
}
BENCHMARK(BM_FrameTweensOnly)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The same objects and components with no colliders, tweens or routines: the engine's own share.
void BM_FrameEngineOnly(benchmark::State& state) {
  Scene scene(false, false, false);
  for (auto _ : state) scene.engine.Step(Engine::kHeadlessStep);
}
BENCHMARK(BM_FrameEngineOnly)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
