// Routines and delayed calls: start runs to the first wait, the three waits, stop by name,
// deactivation and destruction stopping them, delayed calls with cancel.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "platform/engine/Engine.h"

using namespace vt;

namespace {

struct Runner : Component {
  std::vector<int> steps;
  bool flag = false;

  Routine NoWaits() {
    steps.push_back(1);
    steps.push_back(2);
    co_return;
  }
  Routine Frames(int n) {
    for (int i = 0; i < n; ++i) {
      steps.push_back(static_cast<int>(Time::frameCount));
      co_await NextFrame{};
    }
    steps.push_back(-1);
  }
  Routine Wait(double s) {
    steps.push_back(0);
    co_await Seconds{s};
    steps.push_back(static_cast<int>(Time::frameCount));
  }
  Routine WaitReal(double s) {
    co_await SecondsRealtime{s};
    steps.push_back(static_cast<int>(Time::frameCount));
  }
  Routine WaitFlag() {
    co_await Until{[this] { return flag; }};
    steps.push_back(static_cast<int>(Time::frameCount));
  }
};

struct RoutineTest : ::testing::Test {
  Engine engine;
  GameObject* obj = engine.CreateObject("o");
  Runner* r = obj->AddComponent<Runner>();
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(Engine::kHeadlessStep);
  }
};

}  // namespace

TEST_F(RoutineTest, StartRunsToTheFirstWaitAndARoutineWithoutWaitsCompletesInside) {
  r->StartCoroutine(r->NoWaits());
  EXPECT_EQ(r->steps, (std::vector<int>{1, 2}));
  r->steps.clear();
  r->StartCoroutine("f", r->Frames(2));
  EXPECT_EQ(r->steps, (std::vector<int>{0}));  // first step ran at frame 0, inside the call
  EXPECT_TRUE(r->IsRunning("f"));
  Frames(1);
  EXPECT_EQ(r->steps, (std::vector<int>{0, 1}));
  Frames(1);
  EXPECT_EQ(r->steps, (std::vector<int>{0, 1, -1}));
  EXPECT_FALSE(r->IsRunning("f"));
}

TEST_F(RoutineTest, TimedWaitsTable) {
  struct Case {
    double seconds;
    float timeScale;
    bool realtime;
    int expectedFrame;
  };
  const Case cases[] = {
      {0.5, 1.f, false, 30},  {0.0, 1.f, false, 1},  {1.0, 1.f, false, 60},
      {0.5, 0.5f, false, 60}, {0.5, 0.5f, true, 30}, {0.1, 2.f, false, 3},
  };
  for (const Case& c : cases) {
    Engine e;
    Runner* rr = e.CreateObject("x")->AddComponent<Runner>();
    Time::timeScale = c.timeScale;
    if (c.realtime)
      rr->StartCoroutine(rr->WaitReal(c.seconds));
    else
      rr->StartCoroutine(rr->Wait(c.seconds));
    for (int i = 0; i < 200 && (rr->steps.empty() || rr->steps.back() <= 0); ++i)
      e.Step(Engine::kHeadlessStep);
    ASSERT_FALSE(rr->steps.empty());
    EXPECT_EQ(rr->steps.back(), c.expectedFrame)
        << "seconds " << c.seconds << " scale " << c.timeScale << " realtime " << c.realtime;
  }
}

TEST_F(RoutineTest, UntilIsCheckedOncePerFrameFromTheNextFrame) {
  r->flag = true;  // already true: still resumes in the next frame, not inside the start
  r->StartCoroutine(r->WaitFlag());
  EXPECT_TRUE(r->steps.empty());
  Frames(1);
  EXPECT_EQ(r->steps, (std::vector<int>{1}));
  r->steps.clear();
  r->flag = false;
  r->StartCoroutine(r->WaitFlag());
  Frames(3);
  EXPECT_TRUE(r->steps.empty());
  r->flag = true;
  Frames(1);
  EXPECT_EQ(r->steps, (std::vector<int>{5}));
}

TEST_F(RoutineTest, StopByNameLeavesOthersRunning) {
  r->StartCoroutine("a", r->Frames(100));
  r->StartCoroutine("b", r->Frames(100));
  r->StopCoroutine("a");
  EXPECT_FALSE(r->IsRunning("a"));
  EXPECT_TRUE(r->IsRunning("b"));
  r->steps.clear();
  Frames(2);
  EXPECT_EQ(r->steps.size(), 2u);  // only "b" advanced
}

TEST_F(RoutineTest, DeactivationAndDestructionStopRoutines) {
  r->StartCoroutine("a", r->Frames(100));
  obj->SetActive(false);
  EXPECT_FALSE(r->IsRunning("a"));
  obj->SetActive(true);
  r->steps.clear();
  Frames(2);
  EXPECT_TRUE(r->steps.empty());  // a stopped routine never comes back

  // A parent's deactivation stops the child's routines too.
  GameObject* child = engine.CreateObject("child", obj);
  Runner* cr = child->AddComponent<Runner>();
  cr->StartCoroutine("c", cr->Frames(100));
  obj->SetActive(false);
  EXPECT_FALSE(cr->IsRunning("c"));

  // Starting on an inactive object does nothing.
  EXPECT_FALSE(cr->StartCoroutine(cr->NoWaits()));
  EXPECT_TRUE(cr->steps.size() == 1u);
}

TEST_F(RoutineTest, DestroyedOwnerEndsItsRoutines) {
  r->StartCoroutine("a", r->Frames(100));
  Destroy(obj);
  Frames(3);  // must not touch the freed component
  EXPECT_EQ(engine.objectCount(), 0u);
}

TEST_F(RoutineTest, DelayedCallsByNameWithCancel) {
  int fired = 0, other = 0;
  r->Invoke("Go", 0.5f, [&] { ++fired; });
  r->Invoke("Other", 0.1f, [&] { ++other; });
  EXPECT_TRUE(r->IsInvoking("Go"));
  Frames(10);
  EXPECT_EQ(other, 1);
  r->CancelInvoke("Go");
  Frames(60);
  EXPECT_EQ(fired, 0);
  r->Invoke("Go", 0.5f, [&] { ++fired; });
  Frames(29);
  EXPECT_EQ(fired, 0);
  Frames(1);
  EXPECT_EQ(fired, 1);
}

TEST_F(RoutineTest, RoutinesRunAfterUpdateAndBeforeLateUpdate) {
  struct Order : Component {
    std::vector<std::string>* out;
    explicit Order(std::vector<std::string>* o) : out(o) {}
    void Update() override { out->push_back("Update"); }
    void LateUpdate() override { out->push_back("LateUpdate"); }
    Routine Loop() {
      for (;;) {
        out->push_back("Routine");
        co_await NextFrame{};
      }
    }
  };
  std::vector<std::string> seq;
  Order* o = engine.CreateObject("ord")->AddComponent<Order>(&seq);
  o->StartCoroutine(o->Loop());
  seq.clear();
  Frames(1);
  EXPECT_EQ(seq, (std::vector<std::string>{"Update", "Routine", "LateUpdate"}));
}

TEST_F(RoutineTest, secondsToNextTimerNamesTheNearestTimedWake) {
  // What an idle window may sleep: nothing pending is forever, a per-frame routine or a posted
  // action is now, timed waits and delayed calls count in real seconds (scaled ones divided by
  // the time scale), and a condition is polled whenever frames run, so it does not count.
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(engine.secondsToNextTimer(), inf);
  r->StartCoroutine("flag", r->WaitFlag());
  EXPECT_EQ(engine.secondsToNextTimer(), inf);
  r->StartCoroutine("wait", r->Wait(2.0));
  EXPECT_NEAR(engine.secondsToNextTimer(), 2.0, 1e-6);
  r->StartCoroutine("real", r->WaitReal(1.5));
  EXPECT_NEAR(engine.secondsToNextTimer(), 1.5, 1e-6);
  r->Invoke("call", 0.5f, [] {});
  EXPECT_NEAR(engine.secondsToNextTimer(), 0.5, 1e-6);
  r->CancelInvoke("call");
  Time::timeScale = 0.5f;
  r->Invoke("slow", 0.5f, [] {});  // half a game second is a whole real one now
  EXPECT_NEAR(engine.secondsToNextTimer(), 1.0, 1e-6);
  Time::timeScale = 1.f;
  engine.Post([] {});
  EXPECT_EQ(engine.secondsToNextTimer(), 0.0);
  Frames(1);
  EXPECT_GT(engine.secondsToNextTimer(), 0.0);
  r->StartCoroutine("frames", r->Frames(3));
  EXPECT_EQ(engine.secondsToNextTimer(), 0.0);
  r->StopCoroutine("frames");
  Frames(1);
  EXPECT_GT(engine.secondsToNextTimer(), 0.0);
}
