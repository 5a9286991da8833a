// Kill versus complete, pause and play, handles that outlive their tween, killing by target and
// by owner, destroyed owners, integer counters and colour tweens.
#include <string>
#include <vector>

#include "tests/tween/TweenTestUtil.h"

using namespace vt;
using namespace vt::test;

namespace {

// Checks what handles, targets and owners do to a running tween, and whether its completion
// callback runs. Tweens act on local variables or on transforms, and callbacks count into locals
// captured by reference, which therefore have to outlive the steps. A test moves time with Step,
// calls a control such as Kill, Complete or Pause, then often steps on to show that the tween no
// longer writes. Targets and owners are separate keys: a tween can be killed through either, and
// it dies with its owner.
class TweenControlTest : public TweenFixture {};

enum class Action { Kill, KillComplete, Complete };

struct ControlCase {
  const char* name;
  Action action;
  // When true, the control is called on a tween that has not yet written any value.
  bool beforeFirstStep;
  float expectedValue;
  int expectedCompletions;
};

class ControlTable : public TweenFixture, public ::testing::WithParamInterface<ControlCase> {};

}  // namespace

// One linear tween from 0 to 4 in 1 s is ended in different ways. After 0.5 s it stands at 2, so
// the value shows whether it stopped there or jumped to its end.
TEST_P(ControlTable, KillNeverCompletesCompleteAlwaysDoes) {
  const ControlCase& c = GetParam();
  float v = 0.f;
  int completions = 0;
  Tween t = FloatTo(v, 4.f, 1.f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
  if (!c.beforeFirstStep) Step(Frames(0.5));
  switch (c.action) {
    case Action::Kill:
      t.Kill();
      break;
    case Action::KillComplete:
      t.Kill(true);
      break;
    case Action::Complete:
      t.Complete();
      break;
  }
  EXPECT_NEAR(v, c.expectedValue, 1e-3);
  EXPECT_EQ(completions, c.expectedCompletions);
  EXPECT_FALSE(t.IsActive());
  EXPECT_FALSE(t.IsPlaying());
  // A full second is longer than the tween had left, so a survivor would show up in the value.
  Step(Frames(1.0));
  EXPECT_NEAR(v, c.expectedValue, 1e-3);  // nothing moves afterwards
  // The handle stays safe to use.
  t.Complete();
  t.Kill(true);
  t.Play();
  // Controls called on an ended tween must not run the completion a second time.
  EXPECT_EQ(completions, c.expectedCompletions);
}

// Killing before the first step leaves 0, while completing there still gives 4: completion applies
// the end value without waiting for a step.
INSTANTIATE_TEST_SUITE_P(
    Controls, ControlTable,
    ::testing::Values(ControlCase{"killMidway", Action::Kill, false, 2.f, 0},
                      ControlCase{"killUnstarted", Action::Kill, true, 0.f, 0},
                      ControlCase{"killCompleting", Action::KillComplete, false, 4.f, 1},
                      ControlCase{"completeMidway", Action::Complete, false, 4.f, 1},
                      ControlCase{"completeUnstarted", Action::Complete, true, 4.f, 1}),
    [](const ::testing::TestParamInfo<ControlCase>& i) { return std::string(i.param.name); });

// An endless tween has no last cycle to jump to. At 1.5 s it is in its second cycle, from 1 to 2,
// so completing lands on 2 and runs the callback once.
TEST_F(TweenControlTest, CompletingAnEndlessLoopEndsItsCurrentCycle) {
  float v = 0.f;
  int completions = 0;
  Tween t = FloatTo(v, 1.f, 1.f)
                .SetEase(Ease::Linear)
                .SetLoops(-1, LoopType::Incremental)
                .OnComplete([&] { ++completions; });
  Step(Frames(1.5));
  t.Complete();
  EXPECT_EQ(v, 2.f);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenControlTest, PauseHoldsAndPlayResumes) {
  float v = 0.f;
  Tween t = FloatTo(v, 1.f, 1.f).SetEase(Ease::Linear);
  Step(Frames(0.25));
  t.Pause();
  EXPECT_TRUE(t.IsActive());
  EXPECT_FALSE(t.IsPlaying());
  // The paused second must not count: the tween resumes at 0.25 and reaches 0.5 after another
  // quarter second.
  Step(Frames(1.0));
  EXPECT_NEAR(v, 0.25f, 1e-4);
  t.Play();
  EXPECT_TRUE(t.IsPlaying());
  Step(Frames(0.25));
  EXPECT_NEAR(v, 0.5f, 1e-4);
}

TEST_F(TweenControlTest, EmptyHandlesDoNothing) {
  Tween t;
  Sequence s;
  EXPECT_FALSE(t.IsActive());
  t.Kill();
  t.Complete();
  t.Pause();
  s.Kill();
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_FALSE(static_cast<bool>(t));
}

TEST_F(TweenControlTest, CallbacksSeeTheTweenEndedAndMayKillOthers) {
  float a = 0.f, b = 0.f;
  Tween tb = FloatTo(b, 1.f, 1.f);
  // Declared before it is assigned so that the callback can capture the handle by reference and
  // find the real tween when it runs.
  Tween ta;
  // Starts as true, so a callback that never ran would fail the check.
  bool activeInside = true;
  ta = FloatTo(a, 1.f, 0.1f).OnComplete([&] {
    activeInside = ta.IsActive();
    tb.Kill();
  });
  Step(Frames(0.1));
  EXPECT_FALSE(activeInside);
  EXPECT_FALSE(tb.IsActive());
  // Taken after the kill because b may have moved up to then. What counts is that it stays put
  // from here on.
  float bAtKill = b;
  Step(5);
  EXPECT_EQ(b, bAtKill);
}

TEST_F(TweenControlTest, KillByTargetAndByObject) {
  GameObject* car = Make("car");
  GameObject* other = Make("other");
  int completions = 0;
  Tween m = DOLocalMoveZ(car->transform, -0.25f, 0.1f).OnComplete([&] { ++completions; });
  Tween s = DOScale(car->transform, 2.f, 1.f);
  Tween o = DOScale(other->transform, 2.f, 1.f);
  float fov = 60.f;
  // The target is the address of fov and the owner is car, so this tween is found through the
  // object but not through its transform.
  Tween f =
      Tweens::To<float>([&] { return fov; }, [&](float x) { fov = x; }, 100.f, 1.f, &fov, car);
  EXPECT_TRUE(Tweens::IsTweening(&car->transform));
  // Counts the move and the scale, the two tweens whose target is this transform.
  EXPECT_EQ(Tweens::Kill(&car->transform), 2);
  EXPECT_FALSE(m.IsActive());
  EXPECT_FALSE(s.IsActive());
  EXPECT_TRUE(f.IsActive());
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(Tweens::IsTweening(&car->transform));
  EXPECT_EQ(Tweens::Kill(car), 1);  // what the object owns: the field-of-view tween
  EXPECT_TRUE(o.IsActive());
  // With true as second argument, killing by target completes the tween first, so the scale jumps
  // to 2.
  EXPECT_EQ(Tweens::Kill(&other->transform, true), 1);
  EXPECT_EQ(other->transform.localScale, Vec3(2.f));
}

TEST_F(TweenControlTest, DestroyingTheOwnerKillsWithoutCompletion) {
  GameObject* row = Make("row");
  GameObject* ball = Make("ball", row);
  int completions = 0;
  Tween t = DOLocalMoveX(ball->transform, 2.f, 1.f).OnComplete([&] { ++completions; });
  float counter = 0.f;
  // Has no target, only an owner, so destroying the owner is what ends it.
  Tween g = Tweens::To<float>([&] { return counter; }, [&](float x) { counter = x; }, 1.f, 1.f,
                              nullptr, row)
                .OnComplete([&] { ++completions; });
  Step(10);
  Destroy(row);  // deferred to the end of the frame; the subtree goes with it
  Step();
  EXPECT_FALSE(t.IsActive());
  EXPECT_FALSE(g.IsActive());
  EXPECT_EQ(completions, 0);
  Step(Frames(1.0));  // nothing touches the deleted transform
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// The sequence outlives one of its parts. When b goes at 0.25 s, a still reaches 1, the callback
// still runs once, and the sequence ends as usual.
TEST_F(TweenControlTest, DestroyedOwnerSilencesItsTweenInsideASequence) {
  GameObject* a = Make("a");
  GameObject* b = Make("b");
  int calls = 0;
  Sequence seq = Sequence::Create();
  seq.Append(DOLocalMoveX(a->transform, 1.f, 0.5f).SetEase(Ease::Linear))
      .Join(DOLocalMoveX(b->transform, 1.f, 0.5f).SetEase(Ease::Linear))
      .AppendCallback([&] { ++calls; });
  Step(Frames(0.25));
  engine.DestroyImmediate(b);
  Step(Frames(0.5));
  EXPECT_EQ(a->transform.localPosition.x, 1.f);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenControlTest, IntegerCounterCountsInWholeNumbersToTheExactEnd) {
  std::vector<int> seen;
  Tweens::Count(0, 100, 1.f, [&](int v) { seen.push_back(v); }).SetEase(Ease::Linear);
  EXPECT_TRUE(seen.empty());  // nothing before the first step
  Step(Frames(0.5));
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 50);
  Step(Frames(0.5));
  EXPECT_EQ(seen.back(), 100);
  EXPECT_EQ(seen.size(), 60u);  // one write per step
  // The value may repeat between steps but must not step backwards through rounding.
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i - 1], seen[i]);

  // Counting down with the default ease, as a price is paid.
  int gold = 1500;
  Tweens::Count(1500, 1000, 0.5f, [&](int v) { gold = v; });
  Step(Frames(0.25));
  // 1500 - 0.75 * 500 = 1125.
  EXPECT_EQ(gold, 1125);  // out-quad at half time: 75% of the way
  Step(Frames(0.25));
  EXPECT_EQ(gold, 1000);
}

TEST_F(TweenControlTest, ColourAndVectorTweensThroughTheGenericCore) {
  Color c(0, 0, 0, 0);
  Tweens::To<Color>([&] { return c; }, [&](Color x) { c = x; }, Color(1, 0.5f, 0, 1), 1.f)
      .SetEase(Ease::Linear);
  Vec2 p(0.f);
  Tweens::To<Vec2>([&] { return p; }, [&](Vec2 x) { p = x; }, Vec2(2, 4), 1.f)
      .SetEase(Ease::Linear);
  Step(Frames(0.5));
  EXPECT_NEAR(c.r, 0.5f, 1e-3);
  EXPECT_NEAR(c.g, 0.25f, 1e-3);
  EXPECT_NEAR(c.a, 0.5f, 1e-3);
  EXPECT_NEAR(p.y, 2.f, 1e-3);
  Step(Frames(0.5));
  EXPECT_EQ(c, Color(1, 0.5f, 0, 1));
  EXPECT_EQ(p, Vec2(2, 4));
}

// A colour doesn't fit a float tween, so From neither writes to v nor blocks the tween, which
// still runs from 1 to 2.
TEST_F(TweenControlTest, FromWithAValueOfTheWrongKindIsIgnored) {
  float v = 1.f;
  FloatTo(v, 2.f, 1.f).From(Color(1, 1, 1, 1));
  EXPECT_EQ(v, 1.f);
  Step(Frames(1.0));
  EXPECT_EQ(v, 2.f);
}

TEST_F(TweenControlTest, DelayedCallRunsOnceAfterItsDelay) {
  int calls = 0;
  Tween t = Tweens::DelayedCall(0.5f, [&] { ++calls; });
  // Stops at step 29, since the call is due on step 30.
  Step(Frames(0.5) - 1);
  EXPECT_EQ(calls, 0);
  Step();
  EXPECT_EQ(calls, 1);
  Step(60);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(t.IsActive());
}
