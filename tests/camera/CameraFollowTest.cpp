// The camera rig: start pose, intro, the damped follow, shakes, field of view and the finish rise.
#include "car/CarFixture.h"

using namespace vt;

namespace {

float AngleBetween(const Quat& a, const Quat& b) {
  const float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
  return 2.f * std::acos(std::min(1.f, d)) * Mathf::Rad2Deg;
}

}  // namespace

using CameraRig = CarFixture;

TEST_F(CameraRig, LoadPutsTheCameraInItsStartPoseAndTheIntroFliesItBehindTheCar) {
  rig->isPlaying = true;
  CameraFollow::isInHard = true;
  rig->LoadCamera();
  EXPECT_TRUE(CameraFollow::isLoadDone);
  EXPECT_FALSE(rig->isPlaying);
  EXPECT_FALSE(CameraFollow::isInHard);
  Step();
  Transform& t = cam->transform();
  EXPECT_LT(glm::distance(t.position(), rig->vtStart), 1e-5f);
  EXPECT_LT(AngleBetween(t.rotation(), rig->quaterStart), 0.01f);

  rig->CameraStart();
  Step(Frames(0.5));
  EXPECT_LT(glm::distance(t.position(), glm::mix(rig->vtStart, rig->vtMovePlay1, 0.5f)), 1e-4f);
  Step(Frames(0.5));
  EXPECT_LT(glm::distance(t.position(), rig->vtMovePlay1), 1e-5f);
  EXPECT_LT(AngleBetween(t.rotation(), rig->quaterPlay), 0.01f);
  EXPECT_NEAR(pc->transform().localScale.z, 0.7f, 1e-5f);  // ConvertCar(1) ran alongside
  EXPECT_FALSE(rig->isPlaying);
  Step(Frames(1.2) + 1);
  EXPECT_LT(glm::distance(t.position(), rig->vtMovePlay2), 1e-5f);
  EXPECT_TRUE(rig->isPlaying);
  // The first followed frame takes the scene's pitch, straight down the tube.
  Step();
  EXPECT_LT(AngleBetween(t.rotation(), EulerToQuat(Vec3(rig->xQuater, 0.f, 0.f))), 0.01f);
}

TEST_F(CameraRig, TheFollowClosesAboutFourteenAndAHalfPercentPerFrameTowardsAThird) {
  PrepareRun();
  Transform& t = cam->transform();
  t.SetPosition(rig->vtMovePlay2);
  pc->transform().SetPosition(Vec3(2.4f, 0.f, 0.f));
  rig->isPlaying = true;

  // k = 40 / 60 = 2/3: the gap shrinks by (1 + k) / (1 + k + 0.48 k² + 0.235 k³) per frame.
  const float k = 2.f / 3.f;
  const float keep = (1.f + k) / (1.f + k + 0.48f * k * k + 0.235f * k * k * k);
  EXPECT_NEAR(1.f - keep, 0.145f, 0.001f);
  float gap = 0.8f - t.position().x;
  for (int frame = 0; frame < 60; ++frame) {
    Step();
    const float now = 0.8f - t.position().x;
    EXPECT_NEAR(now, gap * keep, 1e-5f) << "frame " << frame;
    gap = now;
  }
  EXPECT_NEAR(t.position().x, 0.8f, 1e-3f);
  EXPECT_FLOAT_EQ(t.position().y, rig->vtMovePlay2.y);
  EXPECT_FLOAT_EQ(t.position().z, rig->vtMovePlay2.z);
}

TEST_F(CameraRig, ThePitchIsCapturedOnce) {
  const float scenePitch = cam->transform().eulerAngles().x;
  rig->LoadCamera();
  EXPECT_NEAR(rig->xQuater, scenePitch, 1e-3f);
  Step();
  cam->transform().SetEulerAngles(Vec3(40.f, 10.f, 0.f));
  rig->LoadCamera();
  EXPECT_NEAR(rig->xQuater, scenePitch, 1e-3f);
}

TEST_F(CameraRig, HitsShakeOnlyAfterTheFirstTypeOneRowAndNotInANewRun) {
  // A ball, the type-1 pane, a ball: only the second ball shakes the camera.
  SetLevel(3.f, 4.f);
  Load({{13, 5}, {1, 10}, {13, 15}, {13, 30}});
  PrepareRun();
  spawn->StartNodeRun();
  pc->CarPlay();
  rig->isPlaying = true;
  cam->transform().SetPosition(rig->vtMovePlay2);

  // Rows at z 20, 40, 60 arrive after 0.5, 1 and 1.5 s (120 units in 3 s).
  bool shookEarly = false, shookLate = false;
  for (int f = 0; f < Frames(1.7); ++f) {
    Step();
    const bool shaking = Tweens::IsTweening(&cam->transform());
    if (f < Frames(0.95)) shookEarly = shookEarly || shaking;
    if (f > Frames(1.45)) shookLate = shookLate || shaking;
  }
  EXPECT_FALSE(shookEarly);
  EXPECT_TRUE(CameraFollow::isInHard);
  EXPECT_TRUE(shookLate);

  // The next run starts without shakes.
  rig->LoadCamera();
  Step();
  rig->isPlaying = true;
  rig->CameraShaker();
  EXPECT_FALSE(Tweens::IsTweening(&cam->transform()));
}

TEST_F(CameraRig, AShakeDuringTheFinishRiseStopsTheRise) {
  PrepareRun();
  cam->transform().SetPosition(rig->vtMovePlay2);
  rig->isPlaying = true;
  rig->CameraWin();
  StepSeconds(1.0);
  const float y = cam->transform().position().y;
  ASSERT_GT(y, 4.f);
  ASSERT_LT(y, 19.f);
  CameraFollow::isInHard = true;
  rig->CameraShaker();
  StepSeconds(2.5);
  EXPECT_NEAR(cam->transform().position().y, y, 1e-3f);
}

TEST_F(CameraRig, TheLightShowsWidenAndNarrowTheView) {
  cam->fieldOfView = 100.f;
  rig->CameraSpeedUp();
  Step(Frames(0.5));
  EXPECT_NEAR(cam->fieldOfView, 112.5f, 0.01f);
  Step(Frames(0.5));
  EXPECT_FLOAT_EQ(cam->fieldOfView, 125.f);
  rig->CameraSpeedDown();
  Step(Frames(1.0));
  EXPECT_FLOAT_EQ(cam->fieldOfView, 100.f);
  // A reset leaves the field of view as the tube left it.
  rig->CameraSpeedUp();
  Step(Frames(1.0));
  rig->LoadCamera();
  Step();
  EXPECT_FLOAT_EQ(cam->fieldOfView, 125.f);
}
