// The order of one frame: every system slot and the engine's own steps between the phases, pinned
// in one list; systems added or handed back during a frame; the teardown notice; long frames run
// as fixed substeps (input edges seen once, a move queued in one substep read in the next); the
// clocks the app loop runs on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/FrameClock.h"
#include "platform/input/Input.h"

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

namespace {

// What each pass of a frame saw: its step, its substep and whether it was the last.
struct StepProbe : Component {
  struct Seen {
    float dt;
    int substep, substeps;
    bool last;
  };
  std::vector<Seen> seen;
  void Update() override {
    seen.push_back({Time::deltaTime, Time::substep, Time::substeps, Time::lastSubstep()});
  }
};

}  // namespace

// A frame of k fixed steps is simulated as exactly k frames of one: each substep gets the very
// step a 1/60 s frame gets, every phase but the drawing runs once per substep, and the picture is
// drawn once. A frame a little over the step runs whole; the cap still holds the whole frame.
TEST_F(FramePhasesTest, ALongFrameRunsAsFixedSubstepsAndIsDrawnOnce) {
  const float exact = static_cast<float>(Engine::kHeadlessStep);
  struct Case {
    double fixedStep, frame;
    int substeps;
    float eachStep;
  } cases[] = {
      {Engine::kHeadlessStep, 1.0 / 60.0, 1, exact},
      {Engine::kHeadlessStep, 0.02, 1, 0.02f},  // within a quarter step: whole
      {Engine::kHeadlessStep, 1.0 / 30.0, 2, exact},
      {Engine::kHeadlessStep, 0.05, 3, exact},
      {Engine::kHeadlessStep, 0.25, 15, exact},
      {Engine::kHeadlessStep, 2.0, 20, exact},  // capped at a third of a second
      {Engine::kHeadlessStep, 0.025, 2, 0.0125f},
      {0.0, 0.25, 1, 0.25f},  // no fixed step: the frame is one step
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("frame " + std::to_string(c.frame) + " s, fixed step " +
                 std::to_string(c.fixedStep));
    Engine engine;
    engine.fixedStep = c.fixedStep;
    int triggers = 0, clocks = 0, draws = 0;
    engine.Add(std::make_unique<Recorder>("physics", [&] { ++triggers; }), Slot::Physics);
    engine.Add(std::make_unique<Recorder>("audio clock", [&] { ++clocks; }), Slot::Audio);
    engine.Add(std::make_unique<Recorder>("renderer", [&] { ++draws; }), Slot::Renderer);
    StepProbe* probe = engine.CreateObject("probe")->AddComponent<StepProbe>();
    engine.Step(Engine::kHeadlessStep);
    probe->seen.clear();
    triggers = clocks = draws = 0;
    const double before = Time::time;

    engine.Step(c.frame);
    ASSERT_EQ(probe->seen.size(), static_cast<std::size_t>(c.substeps));
    for (int i = 0; i < c.substeps; ++i) {
      const StepProbe::Seen& s = probe->seen[static_cast<std::size_t>(i)];
      EXPECT_EQ(s.dt, c.eachStep) << "substep " << i;
      EXPECT_EQ(s.substep, i);
      EXPECT_EQ(s.substeps, c.substeps);
      EXPECT_EQ(s.last, i + 1 == c.substeps);
    }
    EXPECT_EQ(triggers, c.substeps);
    EXPECT_EQ(clocks, c.substeps);
    EXPECT_EQ(draws, 1);
    EXPECT_NEAR(Time::time - before, std::min(c.frame, 1.0 / 3.0), 1e-6);
    EXPECT_EQ(Time::substeps, 1) << "between frames, no substep is under way";
    log.clear();
  }
}

namespace {

// A bot's finger: every pass it reads the pointer and queues a move one pixel further, as the
// autoplay bot steers from LateUpdate.
struct Finger : Component {
  std::vector<float> xs;
  int presses = 0;
  void Update() override {
    xs.push_back(Input::mousePosition().x);
    if (Input::GetMouseButtonDown()) ++presses;
  }
  void LateUpdate() override { Input::QueuePointerMove(Vec2(Input::mousePosition().x + 1.f, 0.f)); }
};

}  // namespace

// Input is applied at the start of every substep: a press queued before a long frame is pressed in
// its first substep only (held after), and a move queued in one substep is read in the next, so a
// finger steers as finely through a hitch as through short frames.
TEST_F(FramePhasesTest, InputComesInEverySubstepAndAnEdgeOnlyOnce) {
  Input::Reset();
  {
    Engine engine;
    engine.fixedStep = Engine::kHeadlessStep;
    engine.Add(std::make_unique<Input>(), Slot::Input);
    Finger* finger = engine.CreateObject("finger")->AddComponent<Finger>();
    Input::QueuePointerDown(Vec2(10.f, 0.f));
    engine.Step(0.25);
    EXPECT_EQ(finger->presses, 1);
    EXPECT_TRUE(Input::GetMouseButton());
    ASSERT_EQ(finger->xs.size(), 15u);
    for (std::size_t i = 0; i < finger->xs.size(); ++i)
      EXPECT_EQ(finger->xs[i], 10.f + static_cast<float>(i)) << "substep " << i;
  }
  Input::Reset();
  log.clear();
}

TEST(FrameClock, FixedStepsAreExact) {
  FixedFrameClock fixed(Engine::kHeadlessStep);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(fixed.NextStep(), 1.0 / 60.0);
}

namespace {

// A steady clock that moves only while the paced clock waits, or as the "frame" works. Waits end
// `late` seconds past their time, as a loaded machine's do; an input wait ends at once when input
// came after the last frame's start and has not been read, or when the next one comes.
class FakePacingTimer : public PacingTimer {
 public:
  double now = 100.0;
  double late = 0.0;
  std::vector<double> inputs;  // ascending
  std::size_t unread = 0;      // the first input no frame has read

  double Now() override { return now; }
  void SleepUntil(double t) override { now = std::max(now, t + late); }
  bool WaitForInputUntil(double t) override {
    if (unread < inputs.size() && inputs[unread] <= t) {
      now = std::max(now, inputs[unread]);
      return true;
    }
    now = std::max(now, t + late);
    return false;
  }
  // A frame starting now reads every input that has come.
  void Read() {
    while (unread < inputs.size() && inputs[unread] <= now) ++unread;
  }
};

}  // namespace

// The window's clock, slot by slot: at most one frame starts in each 1/60 s slot of a grid fixed
// at the first frame; a frame starts as late as still ends inside its slot, or at once when
// input comes first; input that comes once the slot's frame is done starts the next frame as its
// slot opens. However long the waits overshoot, the grid never drifts, and a frame late past
// whole slots takes the slot it starts in without making the others up. Each step is the real
// time since the last frame's start.
TEST(FrameClock, PacedFramesTakeOneSlotEachAndStartEarlyForInput) {
  constexpr double kSlot = 1.0 / 60.0, kWork = 0.005, kMs = 0.001;
  // Where a frame starts in its slot with nothing to wake it, its length learnt.
  constexpr double kLatest = kSlot - kWork - PacedFrameClock::kEndMargin;
  constexpr int kFrames = 1200, kSettled = 100;  // the frames' length is learnt by then
  struct Case {
    const char* name;
    double late;
    double longFrameAt;  // seconds the one long frame (frame kSettled) lasts; 0: none
    // Input times within slot n (seconds after it opens), for the slots after kSettled.
    std::vector<double> inputs;
    double dragEvery;  // a stream of input this often, from slot kSettled on; 0: none
    // Where a settled frame starts within its slot; < 0: not checked.
    double startsAt;
  } cases[] = {
      {"no input", 0.0, 0.0, {}, 0.0, kLatest},
      {"input while waiting starts the frame", 0.0, 0.0, {2 * kMs}, 0.0, 2 * kMs},
      {"input after the slot's frame waits for the next slot",
       0.0,
       0.0,
       {kSlot - 0.5 * kMs},
       0.0,
       0.0},
      {"a stream of input: still one frame a slot", 0.0, 0.0, {}, 1 * kMs, 0.0},
      // The overshoot is learnt: the frame is planned that much earlier.
      {"waits that overshoot do not drift the grid", 2 * kMs, 0.0, {}, 0.0, kLatest},
      {"a long frame skips the slots it covers", 0.0, 0.040, {}, 0.0, -1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Time::Reset();
    auto owned = std::make_unique<FakePacingTimer>();
    FakePacingTimer& timer = *owned;
    timer.late = c.late;
    const double origin = timer.now;  // the grid starts at the first frame's call
    auto opens = [&](long long n) { return origin + static_cast<double>(n) * kSlot; };
    for (long long n = kSettled; n < kFrames; ++n)
      for (double at : c.inputs) timer.inputs.push_back(opens(n) + at);
    if (c.dragEvery > 0)
      for (double t = opens(kSettled); t < opens(kFrames); t += c.dragEvery)
        timer.inputs.push_back(t);
    PacedFrameClock clock(std::move(owned));

    long long lastSlot = -1;
    double lastStart = 0.0;
    long long settledSlip = 0;
    bool drifted = false, twoInASlot = false, wrongStart = false, wrongStep = false;
    for (int k = 0; k < kFrames; ++k) {
      const double called = timer.now;
      const double step = clock.NextStep();
      const double start = timer.now;
      timer.Read();
      const long long slot = static_cast<long long>(std::floor((start - origin) / kSlot + 1e-9));
      twoInASlot |= slot <= lastSlot;
      if (k > 0) wrongStep |= std::abs(step - (start - lastStart)) > 1e-9;
      if (c.longFrameAt > 0 && k == kSettled + 1) {
        // Late past whole slots: this frame runs in the slot the call came in, the skipped
        // slots are not made up.
        EXPECT_EQ(slot, static_cast<long long>(std::floor((called - origin) / kSlot)));
        EXPECT_GT(slot, lastSlot + 1);
      } else if (c.longFrameAt <= 0 && k >= kSettled) {
        // Before that, a late wait may have pushed a frame into the next slot for good.
        if (k == kSettled) settledSlip = slot - k;
        drifted |= slot - k != settledSlip;
      }
      if (k > kSettled && c.startsAt >= 0.0 &&
          std::abs(start - opens(slot) - c.startsAt) > 0.05 * kMs) {
        if (!wrongStart)
          ADD_FAILURE() << "frame " << k << " starts " << (start - opens(slot)) / kMs
                        << " ms into its slot";
        wrongStart = true;
      }
      lastSlot = slot;
      lastStart = start;
      timer.now += (c.longFrameAt > 0 && k == kSettled) ? c.longFrameAt : kWork;
    }
    EXPECT_FALSE(twoInASlot);
    EXPECT_FALSE(drifted) << "frame k stays in slot k";
    EXPECT_FALSE(wrongStep) << "steps are the time between frame starts";
    if (c.longFrameAt <= 0 && c.late <= 0) {
      EXPECT_EQ(lastSlot, kFrames - 1);
    }
  }
  Time::Reset();
}
