// When tweens start, move and end relative to the frame: nothing before the next tween step, the
// start read at that step, From applied at once, zero-length tweens, exact end values, delays,
// time scale, and tweens started from completion callbacks.
#include <cmath>
#include <vector>

#include "tests/tween/TweenTestUtil.h"

using namespace vt;
using namespace vt::test;

namespace {

// Records the polled value every frame in step 6 (routines), before the tween step.
struct Poller : Component {
  float* value = nullptr;
  std::vector<float> seen;
  Routine Poll() {
    for (;;) {
      seen.push_back(*value);
      co_await NextFrame{};
    }
  }
};

// Starts a tween from inside a routine (frame step 6), then polls the value in later frames.
struct Starter : Component {
  float* value = nullptr;
  float to = 0.f;
  float duration = 0.f;
  std::vector<float> seen;
  Routine Run() {
    co_await NextFrame{};
    FloatTo(*value, to, duration);
    seen.push_back(*value);  // same frame, right after the call
    for (int i = 0; i < 3; ++i) {
      co_await NextFrame{};
      seen.push_back(*value);
    }
  }
};

class TweenTimingTest : public TweenFixture {};

}  // namespace

TEST_F(TweenTimingTest, NothingMovesBeforeTheNextTweenStepAndTheEndIsExact) {
  float v = 2.f;
  GameObject* o = Make("poller");
  auto* p = o->AddComponent<Poller>();
  p->value = &v;
  bool done = false;
  FloatTo(v, 3.f, 0.5f).SetEase(Ease::Linear).OnComplete([&] { done = true; });
  EXPECT_EQ(v, 2.f);  // creating a tween touches nothing
  p->StartCoroutine(p->Poll());
  for (int f = 1; f <= 29; ++f) {
    Step();
    EXPECT_FALSE(done) << "frame " << f;
  }
  Step();  // the 30th step of 1/60 s reaches 0.5 s
  EXPECT_TRUE(done);
  EXPECT_EQ(v, 3.f);  // exactly, not 2.9999
  Step();
  // seen[0] is the call inside StartCoroutine; then one poll per frame before that frame's step.
  ASSERT_EQ(p->seen.size(), 32u);
  EXPECT_EQ(p->seen[0], 2.f);
  EXPECT_EQ(p->seen[1], 2.f);                       // frame 1: the tween has not stepped yet
  EXPECT_NEAR(p->seen[2], 2.f + 1.f / 30.f, 1e-5);  // frame 2 sees the first step: 1/60 of 0.5 s
  EXPECT_NEAR(p->seen[16], 2.5f, 1e-5);
  EXPECT_EQ(p->seen[31], 3.f);
}

TEST_F(TweenTimingTest, TheStartIsReadAtTheFirstStepNotAtCreation) {
  float v = 0.f;
  FloatTo(v, 10.f, 1.f).SetEase(Ease::Linear);
  v = 4.f;  // changed after creation, before the step
  Step(Frames(0.5));
  EXPECT_NEAR(v, 7.f, 1e-4);
}

TEST_F(TweenTimingTest, FromAppliesTheStartValueAtOnce) {
  float v = 5.f;
  FloatTo(v, 1.f, 1.f).From(3.f).SetEase(Ease::Linear);
  EXPECT_EQ(v, 3.f);
  v = 100.f;  // the given start wins over whatever the property holds at the first step
  Step(Frames(0.5));
  EXPECT_NEAR(v, 2.f, 1e-4);
  GameObject* o = Make("star");
  o->transform.localScale = Vec3(1.f);
  DOScale(o->transform, 1.f, 0.25f).From(3);  // an int broadcast to every axis
  EXPECT_EQ(o->transform.localScale, Vec3(3.f));
}

TEST_F(TweenTimingTest, ZeroLengthTweenAppliesAtTheNextTweenStep) {
  float v = 0.f;
  GameObject* o = Make("starter");
  auto* s = o->AddComponent<Starter>();
  s->value = &v;
  s->to = 7.f;
  s->duration = 0.f;
  s->StartCoroutine(s->Run());
  EXPECT_EQ(v, 0.f);
  Step();  // the routine starts the tween in step 6; the tween step of the same frame applies it
  EXPECT_EQ(v, 7.f);
  Step(3);
  ASSERT_EQ(s->seen.size(), 4u);
  EXPECT_EQ(s->seen[0], 0.f);  // right after the call: untouched
  EXPECT_EQ(s->seen[1], 7.f);  // the next frame's routine sees it placed
}

TEST_F(TweenTimingTest, ZeroLengthTweenCreatedBeforeAFrameRunsItsCompletionInThatFrame) {
  GameObject* o = Make("row");
  o->transform.localPosition = Vec3(1, 2, 3);
  int completions = 0;
  DOLocalMoveZ(o->transform, 40.f, 0.f).OnComplete([&] { ++completions; });
  EXPECT_EQ(o->transform.localPosition.z, 3.f);
  Step();
  EXPECT_EQ(o->transform.localPosition, Vec3(1, 2, 40));  // x and y kept
  EXPECT_EQ(completions, 1);
  Step();
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTimingTest, TweensStartedByACompletionBeginAtTheNextStep) {
  float a = 0.f, b = 0.f;
  std::vector<float> bAfterStep;
  FloatTo(a, 1.f, 0.1f).SetEase(Ease::Linear).OnComplete([&] {
    FloatTo(b, 1.f, 0.1f).SetEase(Ease::Linear);
    // A zero-length tween of the same property started here also waits for the next step.
    FloatTo(a, 5.f, 0.f);
  });
  Step(Frames(0.1));
  EXPECT_EQ(a, 1.f);
  EXPECT_EQ(b, 0.f);
  Step();
  EXPECT_EQ(a, 5.f);
  EXPECT_NEAR(b, 1.f / 6.f, 1e-5);
}

TEST_F(TweenTimingTest, DelayWaitsAndReadsTheStartWhenItEnds) {
  float v = 0.f;
  bool started = false;
  FloatTo(v, 10.f, 1.f).SetEase(Ease::Linear).SetDelay(0.5f).OnStart([&] { started = true; });
  Step(Frames(0.25));
  EXPECT_FALSE(started);
  v = 2.f;  // moved during the delay
  Step(Frames(0.25));
  EXPECT_TRUE(started);
  Step(Frames(0.5));
  EXPECT_NEAR(v, 6.f, 1e-3);
  Step(Frames(0.5));
  EXPECT_EQ(v, 10.f);
}

TEST_F(TweenTimingTest, ScaledAndUnscaledTime) {
  float scaled = 0.f, unscaled = 0.f;
  FloatTo(scaled, 1.f, 1.f).SetEase(Ease::Linear);
  FloatTo(unscaled, 1.f, 1.f).SetEase(Ease::Linear).SetUpdate(true);
  Time::timeScale = 0.f;
  Step(Frames(0.5));
  EXPECT_EQ(scaled, 0.f);
  EXPECT_NEAR(unscaled, 0.5f, 1e-4);
  Time::timeScale = 2.f;
  Step(Frames(0.25));
  EXPECT_NEAR(scaled, 0.5f, 1e-4);
  Time::timeScale = 1.f;
}

TEST_F(TweenTimingTest, RelativeEndAddsToTheStart) {
  GameObject* o = Make("o");
  o->transform.localPosition = Vec3(3, 0, 0);
  DOLocalMoveX(o->transform, 2.f, 0.5f).SetRelative();
  Step(Frames(0.5));
  EXPECT_EQ(o->transform.localPosition.x, 5.f);
}

TEST_F(TweenTimingTest, DefaultEaseIsOutQuadAndCanBeChanged) {
  float v = 0.f, w = 0.f;
  FloatTo(v, 1.f, 1.f);
  Tweens::defaultEase = Ease::Linear;
  FloatTo(w, 1.f, 1.f);  // the default is looked up as the tween runs
  Tweens::defaultEase = Ease::OutQuad;
  Step(Frames(0.5));
  EXPECT_NEAR(v, 0.75f, 1e-3);
  EXPECT_NEAR(w, 0.75f, 1e-3);
}

TEST_F(TweenTimingTest, TweensOfAnEngineEndWithIt) {
  float v = 0.f;
  {
    Engine other;  // now current
    FloatTo(v, 1.f, 1.f);
    EXPECT_EQ(Tweens::ActiveCount(), 1);
  }
  // A fresh engine (often at the same address) never meets the old engine's tweens.
  Engine fresh;
  EXPECT_EQ(Tweens::ActiveCount(), 0);
  fresh.Step(Engine::kHeadlessStep);
  EXPECT_EQ(v, 0.f);
}
