// Transform helpers: world and local moves, long-way and additive rotations, quaternion turns,
// shakes that end where they began and punches that return to the start.
#include <cmath>
#include <string>

#include "tests/tween/TweenTestUtil.h"

using namespace vt;
using namespace vt::test;

namespace {

// Runs transform tweens on objects of a live engine and checks their pose part way and at the end.
// A test makes an object, starts a tween through a helper and advances the engine in 1/60 s steps,
// with Frames turning seconds into steps. The tween writes to the transform during those steps, so
// most checks read the transform back. Linear easing is set wherever a midpoint is worked out by
// hand, because the fixture's default is out-quad. Rotations are mostly compared by the angle
// between them, which treats a quaternion and its negative as equal.
class TransformTweenTest : public TweenFixture {};

Quat Euler(float x, float y, float z) { return EulerToQuat(Vec3(x, y, z)); }

}  // namespace

TEST_F(TransformTweenTest, WorldMovesUnderAScaledParent) {
  GameObject* parent = Make("parent");
  parent->transform.localPosition = Vec3(10, 0, 0);
  parent->transform.localScale = Vec3(2.f);
  GameObject* coin = Make("coin", parent);
  DOMove(coin->transform, Vec3(0, 4, 0), 0.25f).SetEase(Ease::Linear);
  Step(Frames(0.25));
  EXPECT_NEAR(glm::length(coin->transform.position() - Vec3(0, 4, 0)), 0.f, 1e-5);
  // The world target goes back through the parent: (0 - 10) / 2 = -5.
  EXPECT_NEAR(coin->transform.localPosition.x, -5.f, 1e-5);
  // A zero-length move still needs one step to apply. It changes world y from 4 to 0 and has to
  // leave world x alone, although local x is -5.
  DOMoveY(coin->transform, 0.f, 0.f);
  Step();
  EXPECT_NEAR(coin->transform.position().y, 0.f, 1e-5);
  EXPECT_NEAR(coin->transform.position().x, 0.f, 1e-5);
}

namespace {

struct TurnCase {
  const char* name;
  Vec3 startEuler;
  Vec3 arg;
  RotateMode mode;
  float halfwayY;  // expected yaw of the rotation half way (linear)
  // An orientation carries no count of full turns, so an end of 380° is written here as 20°.
  Quat end;
};

class TurnTable : public TweenFixture, public ::testing::WithParamInterface<TurnCase> {};

}  // namespace

// The end pose alone can't tell a 380° turn from a 20° one. The half-way sample does: 190° against
// 10°.
TEST_P(TurnTable, HalfWayAndEnd) {
  const TurnCase& c = GetParam();
  GameObject* car = Make("car");
  car->transform.SetLocalEulerAngles(c.startEuler);
  DOLocalRotate(car->transform, c.arg, 1.f, c.mode).SetEase(Ease::Linear);
  Step(Frames(0.5));
  EXPECT_LT(QuatAngleBetween(car->transform.localRotation, Euler(0, c.halfwayY, 0)), 0.05f)
      << c.name;
  Step(Frames(0.5));
  EXPECT_LT(QuatAngleBetween(car->transform.localRotation, c.end), 0.01f) << c.name;
}

// The additive rows start from a turned object, so the start counts in both numbers: localAdd is
// 30 + 90 / 2 = 75 half way, and worldAddBeyond is 10 + 400 / 2 = 210 half way and 410, that is
// 50, at the end.
INSTANTIATE_TEST_SUITE_P(Turns, TurnTable,
                         ::testing::Values(
                             // The crash spin: a full turn plus 20°, half way at 190°.
                             TurnCase{"beyond380", Vec3(0), Vec3(0, 380, 0),
                                      RotateMode::FastBeyond360, 190.f, Euler(0, 20, 0)},
                             TurnCase{"beyond720", Vec3(0), Vec3(0, 720, 0),
                                      RotateMode::FastBeyond360, 0.f, Euler(0, 0, 0)},
                             TurnCase{"beyondNegative", Vec3(0), Vec3(0, -380, 0),
                                      RotateMode::FastBeyond360, -190.f, Euler(0, -20, 0)},
                             // Fast takes the short way: 270° is reached by turning -90°.
                             TurnCase{"fastShortWay", Vec3(0), Vec3(0, 270, 0), RotateMode::Fast,
                                      -45.f, Euler(0, 270, 0)},
                             TurnCase{"localAdd", Vec3(0, 30, 0), Vec3(0, 90, 0),
                                      RotateMode::LocalAxisAdd, 75.f, Euler(0, 120, 0)},
                             TurnCase{"worldAddBeyond", Vec3(0, 10, 0), Vec3(0, 400, 0),
                                      RotateMode::WorldAxisAdd, 210.f, Euler(0, 50, 0)}),
                         [](const ::testing::TestParamInfo<TurnCase>& i) {
                           // The name becomes part of the test's name, so googletest needs it
                           // unique in the table and made of letters, digits or underscores.
                           return std::string(i.param.name);
                         });

// Half way through 720° the object faces its start again, so one midpoint says little about the
// path. Samples at 72°, 180°, 288° and so on show that both turns are really made.
TEST_F(TransformTweenTest, LongWayTurnPassesEveryQuarter) {
  GameObject* car = Make("car");
  DOLocalRotate(car->transform, Vec3(0, 720, 0), 1.f, RotateMode::FastBeyond360)
      .SetEase(Ease::Linear);
  int frame = 0;
  for (double t : {0.1, 0.25, 0.4, 0.5, 0.6, 0.75, 0.9}) {
    // Step takes a count and not a time, so only the frames since the last sample are run. The
    // times must therefore rise.
    Step(Frames(t) - frame);
    frame = Frames(t);
    float yaw = static_cast<float>(720.0 * t);
    EXPECT_LT(QuatAngleBetween(car->transform.localRotation, Euler(0, yaw, 0)), 0.05f) << t;
  }
}

TEST_F(TransformTweenTest, LocalAxisAddTurnsAboutTheObjectsOwnAxes) {
  GameObject* o = Make("o");
  // The start must not be the identity: with no yaw, both multiplication orders below would give
  // the same result.
  Quat start = Euler(0, 90, 0);
  o->transform.localRotation = start;
  DOLocalRotate(o->transform, Vec3(90, 0, 0), 1.f, RotateMode::LocalAxisAdd).SetEase(Ease::Linear);
  Step(Frames(1.0));
  // A local turn multiplies on the right of the start, a world turn on the left, as checked for
  // the second object below.
  EXPECT_LT(QuatAngleBetween(o->transform.localRotation, start * Euler(90, 0, 0)), 0.01f);
  GameObject* w = Make("w");
  w->transform.localRotation = start;
  DOLocalRotate(w->transform, Vec3(90, 0, 0), 1.f, RotateMode::WorldAxisAdd).SetEase(Ease::Linear);
  Step(Frames(1.0));
  EXPECT_LT(QuatAngleBetween(w->transform.localRotation, Euler(90, 0, 0) * start), 0.01f);
}

TEST_F(TransformTweenTest, IncrementalSpinKeepsTurning) {
  GameObject* wheel = Make("wheel");
  // Each cycle starts where the last one ended. Four cycles give 568° and the remaining 0.4 of a
  // cycle adds 56.8°.
  DOLocalRotate(wheel->transform, Vec3(142, 0, 0), 0.25f)
      .SetEase(Ease::Linear)
      .SetLoops(-1, LoopType::Incremental);
  Step(Frames(1.1));  // 4.4 cycles: 624.8°
  EXPECT_LT(QuatAngleBetween(wheel->transform.localRotation, Euler(624.8f, 0, 0)), 0.1f);
}

TEST_F(TransformTweenTest, RotationFromAGivenStartAndToAQuaternion) {
  GameObject* tube = Make("tube");
  tube->transform.SetLocalEulerAngles(Vec3(0, 0, 45));
  DOLocalRotate(tube->transform, Vec3(0, 0, 90), 2.f).From(Vec3(0.f)).SetEase(Ease::Linear);
  // From has already replaced the 45° start with no rotation, before any step has run.
  EXPECT_LT(QuatAngleBetween(tube->transform.localRotation, Quat(1, 0, 0, 0)), 1e-3f);
  Step(Frames(1.0));
  // Half of 0 to 90 is 45. Had the tween started from the object's own 45°, it would be at 67.5°
  // here.
  EXPECT_LT(QuatAngleBetween(tube->transform.localRotation, Euler(0, 0, 45)), 0.05f);

  GameObject* cam = Make("cam");
  Quat a = Euler(10, 0, 0), b = Euler(27, 0, 0);
  DORotateQuaternion(cam->transform, b, 1.f).From(a).SetEase(Ease::Linear);
  EXPECT_EQ(cam->transform.rotation(), a);
  Step(Frames(0.5));
  EXPECT_LT(QuatAngleBetween(cam->transform.rotation(), Euler(18.5f, 0, 0)), 0.05f);
  Step(Frames(0.5));
  // Compared exactly, so the last step has to place the given quaternion itself and not a rounded
  // interpolation.
  EXPECT_EQ(cam->transform.rotation(), b);
}

namespace {

struct ShakeCase {
  const char* name;
  float duration;
  // Largest offset allowed on each axis, checked per axis and not as a length.
  Vec3 strength;
  int vibrato;
  float randomness;
  bool snapping;
  bool fadeOut;
  ShakeRandomness mode;
};

class ShakeTable : public TweenFixture, public ::testing::WithParamInterface<ShakeCase> {};

}  // namespace

TEST_P(ShakeTable, MovesWithinItsStrengthAndEndsWhereItBegan) {
  const ShakeCase& c = GetParam();
  GameObject* cam = Make("cam");
  // Off whole numbers on purpose: snapping is checked on the offset from the start, not on the
  // position itself.
  Vec3 start(0.3f, 7.1f, -4.2f);
  cam->transform.localPosition = start;
  Tween t = DOShakePosition(cam->transform, c.duration, c.strength, c.vibrato, c.randomness,
                            c.snapping, c.fadeOut, c.mode);
  float maxAway = 0.f;
  // Stops one step short of the end, because the final step puts the start position back. For 0.1
  // s that is 5 of 6 steps.
  for (int f = 0; f < Frames(c.duration) - 1; ++f) {
    Step();
    Vec3 off = cam->transform.localPosition - start;
    // An axis with zero strength, such as z in "flat", has to stay still within the tolerance.
    for (int i = 0; i < 3; ++i) EXPECT_LE(std::fabs(off[i]), c.strength[i] + 1e-4f) << c.name;
    if (c.snapping) {
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(off[i], std::round(off[i]), 1e-4) << c.name;
    }
    maxAway = std::max(maxAway, glm::length(off));
  }
  // A shake that did nothing would pass every bound above, so some movement is required too.
  EXPECT_GT(maxAway, 0.f) << c.name;
  // One step reaches the end and one is spare.
  Step(2);
  EXPECT_EQ(cam->transform.localPosition, start) << c.name;  // exactly
  EXPECT_FALSE(t.IsActive());
}

INSTANTIATE_TEST_SUITE_P(
    Shakes, ShakeTable,
    ::testing::Values(
        ShakeCase{"cameraHit", 0.1f, Vec3(0.1f), 50, 90.f, false, true, ShakeRandomness::Full},
        ShakeCase{"screen", 1.f, Vec3(1.2f), 10, 90.f, false, true, ShakeRandomness::Full},
        ShakeCase{"flat", 0.5f, Vec3(1, 1, 0), 20, 180.f, false, false, ShakeRandomness::Harmonic},
        ShakeCase{"snapped", 0.5f, Vec3(3.f), 10, 45.f, true, true, ShakeRandomness::Full}),
    [](const ::testing::TestParamInfo<ShakeCase>& i) { return std::string(i.param.name); });

TEST_F(TransformTweenTest, PunchScaleSwingsAroundTheStartAndReturnsToIt) {
  GameObject* star = Make("star");
  star->transform.localScale = Vec3(1.f);
  DOPunchScale(star->transform, Vec3(0.25f), 0.25f, 20, 1.f).SetEase(Ease::Linear);
  float highest = 1.f, lowest = 1.f;
  // Runs 14 of the 15 steps, leaving the return to the start for the Step after the loop.
  for (int f = 0; f < Frames(0.25) - 1; ++f) {
    Step();
    highest = std::max(highest, star->transform.localScale.x);
    lowest = std::min(lowest, star->transform.localScale.x);
  }
  EXPECT_GT(highest, 1.15f);
  // The start scale plus the punch, 1 + 0.25, is the ceiling.
  EXPECT_LE(highest, 1.25f + 1e-5f);
  EXPECT_LT(lowest, 0.95f);  // elastic: it swings back past the start
  Step();
  EXPECT_EQ(star->transform.localScale, Vec3(1.f));
}

TEST_F(TransformTweenTest, PunchPositionAndRotationReturnExactly) {
  GameObject* o = Make("o");
  o->transform.localPosition = Vec3(1.5f, -2.f, 0.25f);
  o->transform.localRotation = Euler(10, 20, 30);
  // Read back from the transform so that the exact comparison at the end uses the very value the
  // punch started from.
  Quat r0 = o->transform.localRotation;
  DOPunchPosition(o->transform, Vec3(0, 1, 0), 0.5f, 10, 0.f).SetEase(Ease::Linear);
  // Both punches run together on one transform, one writing position and the other rotation, so
  // neither may disturb the other's result.
  DOPunchRotation(o->transform, Vec3(0, 0, 30), 0.5f).SetEase(Ease::Linear);
  // Starts at the resting y of -2, and a punch of 1 should bring it close to -1.
  float highest = -2.f, turned = 0.f;
  for (int f = 0; f < Frames(0.5) - 1; ++f) {
    Step();
    highest = std::max(highest, o->transform.localPosition.y);
    turned = std::max(turned, QuatAngleBetween(o->transform.localRotation, r0));
    EXPECT_EQ(o->transform.localPosition.x, 1.5f);  // only the punched axis moves
  }
  EXPECT_NEAR(highest, -1.f, 0.1f);  // no elasticity: out to the full punch and back once
  EXPECT_GT(turned, 20.f);
  Step();
  EXPECT_EQ(o->transform.localPosition, Vec3(1.5f, -2.f, 0.25f));
  EXPECT_EQ(o->transform.localRotation, r0);
}

TEST_F(TransformTweenTest, ScaleHelpers) {
  GameObject* car = Make("car");
  DOScale(car->transform, Vec3(1, 1, 0.7f), 1.f).SetEase(Ease::Linear);
  GameObject* tube = Make("tube");
  DOScale(tube->transform, 20.f, 2.f).SetEase(Ease::Linear);
  GameObject* gai = Make("gai");
  DOScaleY(gai->transform, 0.f, 0.4f);
  Step(Frames(1.0));
  EXPECT_EQ(car->transform.localScale, Vec3(1, 1, 0.7f));
  // The single number applies to all axes. From 1 to 20 over 2 s, one second is half way: 1 + 19 /
  // 2 = 10.5.
  EXPECT_NEAR(tube->transform.localScale.z, 10.5f, 1e-3);
  // This tween ended at 0.4 s, so the check also shows that its end value holds, with x and z
  // untouched.
  EXPECT_EQ(gai->transform.localScale, Vec3(1, 0, 1));
}
