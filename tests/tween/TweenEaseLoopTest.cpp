// Ease values at fixed times, custom curves, and the three loop types over several cycles.
#include <cmath>

#include "tests/tween/TweenTestUtil.h"

using namespace vt;
using namespace vt::test;

namespace {

// Checks easing first as plain functions of time, then as it shapes running tweens. The ease and
// curve tables call EaseValue and Evaluate directly and need no engine. The curve and loop tests
// run a float tween through the fixture's engine, where easing acts within a cycle and the loop
// type decides how the next cycle continues. A row gives the input and the value worked out by
// hand.
struct EaseCase {
  Ease ease;
  float t;
  float expected;
};

class EaseTable : public ::testing::TestWithParam<EaseCase> {};

}  // namespace

TEST_P(EaseTable, ValueAtTime) {
  const EaseCase& c = GetParam();
  EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5);
}

// The values follow from the formulas: out-quad at 0.25 is 1 - 0.75² = 0.4375, and in-out-quad at
// 0.75 is 1 - 2 * 0.25² = 0.875.
INSTANTIATE_TEST_SUITE_P(
    Eases, EaseTable,
    ::testing::Values(
        EaseCase{Ease::Linear, 0.3f, 0.3f}, EaseCase{Ease::InSine, 0.5f, 0.2928932f},
        EaseCase{Ease::OutSine, 0.5f, 0.7071068f}, EaseCase{Ease::InOutSine, 0.25f, 0.1464466f},
        EaseCase{Ease::InOutSine, 0.5f, 0.5f}, EaseCase{Ease::InOutSine, 0.75f, 0.8535534f},
        EaseCase{Ease::InQuad, 0.5f, 0.25f}, EaseCase{Ease::OutQuad, 0.5f, 0.75f},
        EaseCase{Ease::OutQuad, 0.25f, 0.4375f}, EaseCase{Ease::InOutQuad, 0.25f, 0.125f},
        EaseCase{Ease::InOutQuad, 0.75f, 0.875f},
        EaseCase{Ease::Unset, 0.5f, 0.75f},  // the default is out-quad
        EaseCase{Ease::InCubic, 0.5f, 0.125f}, EaseCase{Ease::OutBounce, 1.f, 1.f}));

TEST(EaseTest, EveryEaseIsPinnedAtBothEnds) {
  // Walks the enum by number, so it covers just the eases from Unset to InOutBounce. Times outside
  // 0 to 1 must give the nearest end exactly.
  for (int e = static_cast<int>(Ease::Unset); e <= static_cast<int>(Ease::InOutBounce); ++e) {
    EXPECT_EQ(EaseValue(static_cast<Ease>(e), 0.f), 0.f) << e;
    EXPECT_EQ(EaseValue(static_cast<Ease>(e), 1.f), 1.f) << e;
    EXPECT_EQ(EaseValue(static_cast<Ease>(e), -0.5f), 0.f) << e;
    EXPECT_EQ(EaseValue(static_cast<Ease>(e), 1.5f), 1.f) << e;
  }
}

TEST(AnimationCurveTest, HermiteBetweenKeysAndHeldOutside) {
  AnimationCurve line = AnimationCurve::Linear(0.f, 0.f, 1.f, 2.f);
  EXPECT_NEAR(line.Evaluate(0.25f), 0.5f, 1e-6);
  EXPECT_EQ(line.Evaluate(-1.f), 0.f);
  EXPECT_EQ(line.Evaluate(3.f), 2.f);
  AnimationCurve s = AnimationCurve::EaseInOut(0.f, 0.f, 1.f, 1.f);
  EXPECT_NEAR(s.Evaluate(0.5f), 0.5f, 1e-6);
  // 3 * 0.25² - 2 * 0.25³ = 0.1875 - 0.03125 = 0.15625.
  EXPECT_NEAR(s.Evaluate(0.25f), 0.15625f, 1e-6);  // smoothstep
  AnimationCurve overshoot({{0.f, 0.f, 0.f, 4.f}, {0.5f, 1.2f, 0.f, 0.f}, {1.f, 1.f, 0.f, 0.f}});
  EXPECT_NEAR(overshoot.Evaluate(0.5f), 1.2f, 1e-6);
  // A curve without keys evaluates to 0.
  EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0.f);
}

class CurveEaseTest : public TweenFixture {};

TEST_F(CurveEaseTest, ACurveEasesATweenAndItStillEndsOnTarget) {
  float v = 0.f;
  AnimationCurve overshoot({{0.f, 0.f, 0.f, 4.f}, {0.5f, 1.2f, 0.f, 0.f}, {1.f, 0.9f, 0.f, 0.f}});
  FloatTo(v, 10.f, 1.f).SetEase(overshoot);
  Step(Frames(0.5));
  // The curve is not clamped to 1: 1.2 times the distance of 10 gives 12, past the target.
  EXPECT_NEAR(v, 12.f, 1e-3);
  Step(Frames(0.5));
  EXPECT_EQ(v, 10.f);  // the curve's last key is 0.9, but the tween ends on its target
}

namespace {

struct LoopCase {
  const char* name;
  LoopType type;
  int loops;
  // Times must rise and lie before the tween's end, because the test steps forward from one to the
  // next and expects an active tween at each.
  std::vector<std::pair<double, float>>
      samples;       // seconds from the start -> value (0 -> 1 per cycle)
  float finalValue;  // NAN for endless loops
};

class LoopTable : public TweenFixture, public ::testing::WithParamInterface<LoopCase> {};

}  // namespace

TEST_P(LoopTable, ValuesOverSeveralCycles) {
  const LoopCase& c = GetParam();
  float v = 0.f;
  int stepCompletes = 0, completes = 0;
  Tween t = FloatTo(v, 1.f, 1.f)
                .SetEase(Ease::Linear)
                .SetLoops(c.loops, c.type)
                .OnStepComplete([&] { ++stepCompletes; })
                .OnComplete([&] { ++completes; });
  int frame = 0;
  for (auto [seconds, expected] : c.samples) {
    int target = Frames(seconds);
    // Runs only the steps since the last sample, as the tween keeps going between them.
    Step(target - frame);
    frame = target;
    EXPECT_NEAR(v, expected, 1e-3) << c.name << " at " << seconds << " s";
    EXPECT_TRUE(t.IsActive());
  }
  // NAN never compares equal, even to itself, so endless rows are recognised with isnan and leave
  // before the end checks.
  if (std::isnan(c.finalValue)) {
    EXPECT_EQ(completes, 0);
    EXPECT_GE(stepCompletes, 1);
    return;
  }
  // A cycle lasts 1 s, so the loop count is also the total length in seconds.
  Step(Frames(c.loops) - frame);
  EXPECT_EQ(v, c.finalValue) << c.name;
  EXPECT_EQ(completes, 1);
  // The last cycle counts as a step too, alongside the completion itself.
  EXPECT_EQ(stepCompletes, c.loops);
  EXPECT_FALSE(t.IsActive());
  Step(30);
  EXPECT_EQ(v, c.finalValue);
}

// In yoyo rows the odd cycles, counted from 0, run backwards: 11.25 s is a quarter into cycle 11
// and gives 0.75, while 12.25 s gives 0.25. For the same reason two yoyo loops end at 0 and three
// end at 1.
INSTANTIATE_TEST_SUITE_P(
    Loops, LoopTable,
    ::testing::Values(
        LoopCase{
            "restart3", LoopType::Restart, 3, {{0.5, 0.5f}, {1.25, 0.25f}, {2.75, 0.75f}}, 1.f},
        LoopCase{"yoyo3", LoopType::Yoyo, 3, {{0.5, 0.5f}, {1.25, 0.75f}, {2.25, 0.25f}}, 1.f},
        LoopCase{"yoyo2", LoopType::Yoyo, 2, {{0.75, 0.75f}, {1.75, 0.25f}}, 0.f},
        LoopCase{"incremental3",
                 LoopType::Incremental,
                 3,
                 {{0.5, 0.5f}, {1.5, 1.5f}, {2.25, 2.25f}},
                 3.f},
        LoopCase{"restartEndless", LoopType::Restart, -1, {{0.25, 0.25f}, {10.5, 0.5f}}, NAN},
        LoopCase{"yoyoEndless",
                 LoopType::Yoyo,
                 -1,
                 {{0.25, 0.25f}, {11.25, 0.75f}, {12.25, 0.25f}},
                 NAN},
        LoopCase{
            "incrementalEndless", LoopType::Incremental, -1, {{0.5, 0.5f}, {7.25, 7.25f}}, NAN}),
    [](const ::testing::TestParamInfo<LoopCase>& i) { return std::string(i.param.name); });
