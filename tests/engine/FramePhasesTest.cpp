// The order of one frame: every system slot and the engine's own steps between the phases, pinned
// in one list; systems added or handed back during a frame; the teardown notice; the clocks the
// app loop runs on.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/FrameClock.h"

using namespace vt;

namespace {

std::vector<std::string>* gLog = nullptr;

void Note(const std::string& what) {
  if (gLog) gLog->push_back(what);
}

class Recorder : public EngineSystem {
 public:
  explicit Recorder(std::string name, std::function<void()> onStep = {})
      : name_(std::move(name)), onStep_(std::move(onStep)) {}
  ~Recorder() override { Note("delete " + name_); }
  void Step() override {
    Note(name_ + " f" + std::to_string(Time::frameCount));
    if (onStep_) onStep_();
  }
  void OnEngineTeardown() override { Note("teardown " + name_); }

 private:
  std::string name_;
  std::function<void()> onStep_;
};

struct Probe : Component {
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
};

struct Doomed : Component {
  void OnDestroy() override { Note("destroyed"); }
};

Routine OneFrameLater() {
  co_await NextFrame{};
  Note("routine");
}

class FramePhasesTest : public ::testing::Test {
 protected:
  void SetUp() override { gLog = &log; }
  void TearDown() override { gLog = nullptr; }
  std::vector<std::string> log;
};

}  // namespace

TEST_F(FramePhasesTest, AFrameRunsEverySlotAndEveryEngineStepInOrder) {
  {
    Engine engine;
    // Added back to front on purpose: the slot alone decides the place.
    engine.Add(std::make_unique<Recorder>("frame log"), Slot::FrameLog);
    engine.Add(std::make_unique<Recorder>("renderer"), Slot::Renderer);
    engine.Add(std::make_unique<Recorder>("audio clock"), Slot::Audio);
    engine.Add(std::make_unique<Recorder>("tweens"), Slot::Tweens);
    engine.Add(std::make_unique<Recorder>("ad network"), Slot::AdNetwork);
    engine.Add(std::make_unique<Recorder>("physics"), Slot::Physics);
    engine.Add(std::make_unique<Recorder>("network"), Slot::Network);
    engine.Add(std::make_unique<Recorder>("interface"), Slot::Interface);
    engine.Add(std::make_unique<Recorder>("input"), Slot::Input);
    engine.Add(std::make_unique<Recorder>("window"), Slot::Window);
    engine.Add(std::make_unique<Recorder>("input 2"), Slot::Input);  // one slot: adding order

    Probe* probe = engine.CreateObject("probe")->AddComponent<Probe>();
    probe->StartCoroutine(OneFrameLater());
    probe->Invoke("due", 0.f, [] { Note("delayed call"); });
    engine.Post([] { Note("posted f" + std::to_string(Time::frameCount)); });
    GameObject* doomed = engine.CreateObject("doomed");
    doomed->AddComponent<Doomed>();
    engine.Destroy(doomed);
    engine.RegisterScene("next", [](Engine&) { Note("scene switch"); });
    engine.LoadScene("next");

    engine.Step(Engine::kHeadlessStep);
    EXPECT_EQ(log, (std::vector<std::string>{
                       // 1 Poll, before time moves
                       "window f0", "input f0", "input 2 f0", "interface f0", "network f0",
                       // 2 time, 3 posted actions
                       "posted f1",
                       // 4 Triggers
                       "physics f1",
                       // 5 Start, Update; 6 routines, delayed calls
                       "Start", "Update", "routine", "delayed call",
                       // 7 Tweens
                       "ad network f1", "tweens f1",
                       // 8 LateUpdate, destruction, scene switch; Clock; Present
                       "LateUpdate", "destroyed", "scene switch", "audio clock f1", "renderer f1",
                       "frame log f1"}));
    log.clear();
  }
  // Every system hears of the teardown while all still exist; then they go, last slot first.
  EXPECT_EQ(
      log,
      (std::vector<std::string>{
          "teardown window",      "teardown input",     "teardown input 2",    "teardown interface",
          "teardown network",     "teardown physics",   "teardown ad network", "teardown tweens",
          "teardown audio clock", "teardown renderer",  "teardown frame log",  "delete frame log",
          "delete renderer",      "delete audio clock", "delete tweens",       "delete ad network",
          "delete physics",       "delete network",     "delete interface",    "delete input 2",
          "delete input",         "delete window"}));
}

TEST_F(FramePhasesTest, SystemsAddedDuringAFrameRunAtTheirSlotAndRemovedOnesStop) {
  Engine engine;
  Recorder* physics = nullptr;
  bool added = false;
  // In the middle of the Poll phase, a system comes for a later slot of the same phase, one for
  // a later phase and one for a slot already past.
  engine.Add(std::make_unique<Recorder>(
                 "input",
                 [&] {
                   if (added) return;
                   added = true;
                   engine.Add(std::make_unique<Recorder>("network"), Slot::Network);
                   physics = &engine.Add(std::make_unique<Recorder>("physics"), Slot::Physics);
                   engine.Add(std::make_unique<Recorder>("window"), Slot::Window);
                 }),
             Slot::Input);
  engine.Add(std::make_unique<Recorder>("interface"), Slot::Interface);
  engine.Step(Engine::kHeadlessStep);
  EXPECT_EQ(log,
            (std::vector<std::string>{"input f0", "interface f0", "network f0", "physics f1"}));

  log.clear();
  std::unique_ptr<Recorder> back = engine.Remove(*physics);
  ASSERT_EQ(back.get(), physics);
  EXPECT_EQ(engine.Remove(*physics), nullptr);  // no longer the engine's
  EXPECT_EQ(engine.Find<Recorder>(Slot::Physics), nullptr);
  EXPECT_NE(engine.Find<Recorder>(Slot::Window), nullptr);
  engine.Step(Engine::kHeadlessStep);
  EXPECT_EQ(log, (std::vector<std::string>{"window f1", "input f1", "interface f1", "network f1"}));
  log.clear();
}

TEST(FrameClock, FixedStepsAreExactAndPacedStepsAreNeverShorterThanAFrame) {
  FixedFrameClock fixed(Engine::kHeadlessStep);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(fixed.NextStep(), 1.0 / 60.0);

  Time::Reset();
  Time::targetFrameRate = 200;
  PacedFrameClock paced;
  for (int i = 0; i < 3; ++i) EXPECT_GE(paced.NextStep(), 1.0 / 200.0);
  Time::Reset();
}
