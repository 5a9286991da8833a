// The player's car: steering, contacts, the crash, the finish, the start button and the resets.
#include "car/CarFixture.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/ParticleSystem.h"
#include "run/ParticeControl.h"

using namespace vt;

namespace {

float YawOf(const Transform& t) {
  // Signed turn about y, read from the forward direction (Euler angles wrap at 360).
  const Vec3 f = t.rotation() * Vec3(0.f, 0.f, 1.f);
  return std::atan2(f.x, f.z) * Mathf::Rad2Deg;
}

}  // namespace

using Car = CarFixture;

// ---------------------------------------------------------------------------------------------
// Steering

class Steering : public CarFixture {
 protected:
  void SetUp() override {
    CarFixture::SetUp();
    PrepareRun();
    // The racing camera, held still, so that screen points map to fixed world points.
    rig->isPlaying = false;
    Tweens::Kill(&cam->transform());
    cam->transform().SetPosition(Vec3(0.f, 3.f, -4.f));
    cam->transform().SetEulerAngles(Vec3(18.f, 0.f, 0.f));
    pc->CarPlay();
    Step();
  }
};

TEST_F(Steering, RelativeDragFollowsOneToOneWithinBoundsAndComesBackOnlyInsideTheRange) {
  // The press takes the offset (finger 0.7 right of the car) and does not move the car.
  Input::QueuePointerDown(PointerFor(0.7f));
  Step();
  EXPECT_TRUE(pc->isDragNow);
  EXPECT_NEAR(pc->posDown, 0.7f, 1e-3f);
  EXPECT_FLOAT_EQ(CarX(), 0.f);

  struct Case {
    float finger;  // projected finger x
    float car;     // expected car x: finger - 0.7, clamped to ±2.5
  };
  const Case drag[] = {
      {1.7f, 1.0f},   {2.9f, 2.2f},   {3.2f, 2.5f},  // one to one, up to the bound
      {5.0f, 2.5f},   {3.6f, 2.5f},  // far beyond, and partly back: still on the bound
      {3.1f, 2.4f},                  // inside the range again
      {-1.0f, -1.7f}, {-1.9f, -2.5f}, {-3.5f, -2.5f}, {-1.5f, -2.2f},
  };
  for (const Case& c : drag) {
    Input::QueuePointerMove(PointerFor(c.finger));
    Step();
    EXPECT_NEAR(CarX(), c.car, 2e-3f) << "finger at " << c.finger;
  }
  // The car moves along x only.
  EXPECT_FLOAT_EQ(pc->transform().position().y, 0.f);
  EXPECT_FLOAT_EQ(pc->transform().position().z, 0.f);

  Input::QueuePointerUp();
  Step();
  EXPECT_FALSE(pc->isDragNow);
  // A new press takes a new offset from where the car now stands.
  Input::QueuePointerDown(PointerFor(0.f));
  Step();
  EXPECT_NEAR(pc->posDown, 2.2f, 2e-3f);
  EXPECT_NEAR(CarX(), -2.2f, 2e-3f);
}

TEST_F(Steering, AReleaseWhileSteeringIsOffIsNotSeen) {
  Input::QueuePointerDown(PointerFor(0.f));
  Step();
  ASSERT_TRUE(pc->isDragNow);
  pc->isStartPlay = false;
  Input::QueuePointerUp();
  Step();
  EXPECT_TRUE(pc->isDragNow);
  pc->CarPlay();
  Step(3);
  EXPECT_TRUE(pc->isDragNow);
  // The next press starts over.
  Input::QueuePointerDown(PointerFor(-1.f));
  Step();
  EXPECT_TRUE(pc->isDragNow);
  EXPECT_NEAR(pc->posDown, -1.f, 1e-3f);
}

TEST_F(Car, TheStartPressNeverStartsADrag) {
  PrepareRun();
  ASSERT_TRUE(pc->ButtonStart->activeSelf());

  // First start: the press and release on the button; steering stays off through the intro.
  ClickWithPointer(pc->ButtonStart);
  EXPECT_FALSE(pc->ButtonStart->activeSelf());
  EXPECT_FALSE(pc->isStartPlay);
  EXPECT_FALSE(pc->isDragNow);
  // A finger that goes down during the intro and drags does not move the car, not even once
  // steering comes on at the intro's end with the finger still held.
  Input::QueuePointerDown(PointerFor(0.f));
  Step();
  Input::QueuePointerMove(PointerFor(1.5f));
  StepSeconds(1.0);
  EXPECT_FALSE(pc->isStartPlay);
  pc->CarPlay();  // what the end of the intro does through START_GAMEPLAY
  Input::QueuePointerMove(PointerFor(2.f));
  Step(2);
  EXPECT_FALSE(pc->isDragNow);
  EXPECT_FLOAT_EQ(CarX(), 0.f);
  Input::QueuePointerUp();
  Step();

  // A continue: steering comes on in the frame of the release on the button, which ends any drag.
  pc->isDragNow = true;
  pc->isDie = true;
  pc->isStartPlay = false;
  pc->ResetCarContinues();
  Step();
  ClickWithPointer(pc->ButtonStart);
  EXPECT_TRUE(pc->isStartPlay);
  EXPECT_FALSE(pc->isDie);
  EXPECT_FALSE(pc->isDragNow);
  Input::QueuePointerMove(PointerFor(2.f));
  Step(2);
  EXPECT_FLOAT_EQ(CarX(), 0.f);
}

// ---------------------------------------------------------------------------------------------
// Contacts

TEST_F(Car, EachTagOfTheContactTableHasItsEffect) {
  PrepareRun();
  CameraFollow::isInHard = true;
  Load({{13, 50}, {13, 100}});
  spawn->StartNodeRun();
  pc->CarPlay();
  Step();

  // "balltrue": the recoil only.
  Touch("balltrue");
  Step(3);
  EXPECT_LT(pc->BC_Car->localPosition.z, 0.f);
  EXPECT_FALSE(pc->isDie);

  // "convert": the glass effect, and the pane is hidden.
  GameObject* pane = Touch("convert", 0.3f);
  Step();
  EXPECT_FALSE(pane->activeSelf());
  EXPECT_TRUE(pc->EffectConvert->gameObject->GetComponent<ParticleSystem>()->particleCount() > 0);

  // "Star": recoil, star effect, camera shake, and the box is hidden (it gives its star once).
  StepSeconds(0.5);
  ASSERT_NEAR(pc->BC_Car->localPosition.z, 0.f, 1e-6f);
  GameObject* box = Touch("Star", -0.3f);
  Step(2);
  EXPECT_FALSE(box->activeSelf());
  EXPECT_LT(pc->BC_Car->localPosition.z, 0.f);
  EXPECT_GT(pc->EffectStarLine->gameObject->GetComponent<ParticleSystem>()->particleCount(), 0);
  EXPECT_TRUE(Tweens::IsTweening(&cam->transform()));

  // Tags that are not in the table, and "wallspawn" / "notstar", leave the car as it is.
  for (const char* tag : {"wallspawn", "notstar", "camera", "Untagged"}) {
    GameObject* o = Touch(tag);
    Step();
    EXPECT_TRUE(o->activeSelf()) << tag;
    EXPECT_FALSE(pc->isDie) << tag;
    EXPECT_TRUE(pc->isStartPlay) << tag;
  }

  // "ballfalse": the crash; track and song paused.
  ASSERT_TRUE(spawn->sqNode.IsPlaying());
  Touch("ballfalse", 0.3f);
  Step();
  EXPECT_TRUE(pc->isDie);
  EXPECT_FALSE(pc->isStartPlay);
  EXPECT_FALSE(pc->BoxColl->enabled());
  EXPECT_TRUE(spawn->sqNode.IsActive());
  EXPECT_FALSE(spawn->sqNode.IsPlaying());
}

TEST_F(Car, AfterACrashNothingTheCarMeetsCountsUntilTheNextStart) {
  PrepareRun();
  pc->CarPlay();
  auto* log = pc->gameObject->AddComponent<ContactLog>();
  Step();

  // An obstacle and a star box arriving in the same frame, the obstacle first along the way.
  GameObject* obstacle = engine.CreateObject("Obstacle", ctx.world);
  obstacle->tag = "ballfalse";
  obstacle->transform.localPosition = Vec3(0.f, 0.4f, 2.f);
  obstacle->AddComponent<BoxCollider>(Vec3(0.9f, 0.9f, 0.5f));
  GameObject* box = engine.CreateObject("BoxStar", ctx.world);
  box->tag = "Star";
  box->transform.localPosition = Vec3(0.f, 0.4f, 3.f);
  box->AddComponent<BoxCollider>(Vec3(6.f, 2.f, 0.5f));
  Step();
  obstacle->transform.localPosition.z = -3.f;
  box->transform.localPosition.z = -2.f;
  Step();
  EXPECT_TRUE(pc->isDie);
  EXPECT_EQ(log->Count("ballfalse"), 1);
  EXPECT_TRUE(box->activeSelf());

  // While the car spins away: a pane and a star box on the car are ignored.
  GameObject* pane = Touch("convert");
  GameObject* star = Touch("Star");
  Step(5);
  EXPECT_TRUE(pane->activeSelf());
  EXPECT_TRUE(star->activeSelf());

  // The start button (a continue) switches the collider back on: they count again.
  pc->ButtonStart_Click();
  Step();
  EXPECT_FALSE(pane->activeSelf());
  EXPECT_FALSE(star->activeSelf());
}

// ---------------------------------------------------------------------------------------------
// Crash, recoil, wheels, start, finish

TEST_F(Car, TheCrashSpinsTheModelTheLongWayAwayFromItsSide) {
  struct Case {
    float x;     // car root's x at the crash
    float side;  // expected s
  };
  const Case cases[] = {{0.f, 1.f}, {-1.5f, 1.f}, {1.2f, -1.f}, {0.01f, -1.f}};
  for (const Case& c : cases) {
    PrepareRun();
    pc->CarPlay();
    pc->transform().SetPosition(Vec3(c.x, 0.f, 0.f));
    Step();
    pc->RosCarLose();
    // Halfway through the turn (sine-out: about 70 % of 380°) the model is past half a turn.
    Step(22);
    const float turned = 380.f * std::sin(0.5f * Mathf::PI * (22.f / 60.f) / 0.75f);
    const float expectYaw = c.side > 0.f ? turned - 360.f : 360.f - turned;  // as atan2 reports it
    EXPECT_NEAR(YawOf(*pc->Car), expectYaw, 0.5f) << "x " << c.x;
    StepSeconds(0.625);
    EXPECT_NEAR(YawOf(*pc->Car), 20.f * c.side, 0.1f) << "x " << c.x;
    const Vec3 at = pc->Car->localPosition;
    EXPECT_NEAR(at.x, 4.f * c.side, 1e-4f);
    EXPECT_NEAR(at.y, 0.f, 1e-4f);
    EXPECT_NEAR(at.z, 4.f, 1e-4f);
    EXPECT_FALSE(pc->isStartPlay);
  }
}

TEST_F(Car, HitRecoilGoesBackAndForthOnItsBodyPiece) {
  PrepareRun();
  pc->CarHit();
  Step(Frames(0.1));
  EXPECT_NEAR(pc->BC_Car->localPosition.z, -0.25f, 1e-5f);
  Step(Frames(0.05) + 1);
  EXPECT_NEAR(pc->BC_Car->localPosition.z, 0.f, 1e-5f);
  // A hit during a recoil starts it over from where the body is.
  pc->CarHit();
  Step(3);
  pc->CarHit();
  Step(Frames(0.1));
  EXPECT_NEAR(pc->BC_Car->localPosition.z, -0.25f, 1e-5f);
}

TEST_F(Car, WheelsSpinWhileRacingAndStandStillAfterwards) {
  PrepareRun();
  ASSERT_EQ(pc->lstWheel.size(), 4u);
  ASSERT_EQ(pc->lstTrailCar.size(), 2u);
  pc->CarPlay();
  Step(6);
  // 142° every 0.25 s: a tenth of a second later the wheel has turned 56.8°.
  const Vec3 f = pc->lstWheel[0]->rotation() * Vec3(0.f, 0.f, 1.f);
  EXPECT_NEAR(std::atan2(-f.y, f.z) * Mathf::Rad2Deg, 56.8f, 0.2f);
  StepSeconds(1.0);
  EXPECT_TRUE(Tweens::IsTweening(pc->lstWheel[3]));
  pc->CarStop();
  Step();
  for (Transform* w : pc->lstWheel) {
    EXPECT_FALSE(Tweens::IsTweening(w));
    EXPECT_NEAR(glm::dot(w->rotation(), Quat(1.f, 0.f, 0.f, 0.f)), 1.f, 1e-6f);
  }
}

TEST_F(Car, FirstStartRunsTheIntroAndTheRacingShape) {
  PrepareRun();
  pc->BoxColl->SetEnabled(false);
  ClickWithPointer(pc->ButtonStart);
  EXPECT_TRUE(pc->BoxColl->enabled());
  EXPECT_FALSE(pc->ButtonStart->activeSelf());
  StepSeconds(1.0);
  const Vec3 s = pc->transform().localScale;
  EXPECT_NEAR(s.z, 0.7f, 1e-4f);
  EXPECT_NEAR(s.x, 1.f, 1e-6f);
  StepSeconds(1.25);
  EXPECT_TRUE(rig->isPlaying);
}

TEST_F(Car, TheFinishCentresTheCarAndDrivesItOff) {
  PrepareRun();
  pc->CarPlay();
  rig->isPlaying = true;
  pc->transform().SetPosition(Vec3(-2.f, 0.f, 0.f));
  pc->ConvertCar(1.f);
  Step(2);
  pc->CarWin();
  EXPECT_FALSE(pc->isStartPlay);
  // The racing-shape animation on the root was stopped with everything else.
  const float zScale = pc->transform().localScale.z;
  StepSeconds(0.75);
  EXPECT_FLOAT_EQ(pc->transform().localScale.z, zScale);
  EXPECT_NEAR(pc->transform().localPosition.x, -1.f, 0.02f);
  StepSeconds(0.75);
  EXPECT_NEAR(pc->transform().localPosition.x, 0.f, 1e-5f);
  StepSeconds(1.5);
  EXPECT_NEAR(pc->transform().localPosition.z, 200.f, 1e-3f);
  EXPECT_GT(cam->transform().position().y, 19.f);
}

// ---------------------------------------------------------------------------------------------
// Resets

TEST_F(Car, TheThreeResetsDifferOnlyWhereTheyShould) {
  enum class Reset { Load, Replay, Continue };
  struct Case {
    Reset reset;
    bool isDie;
    float zScale;
    bool setsLoadDone;
  };
  const Case cases[] = {
      {Reset::Load, false, 1.f, true},
      {Reset::Replay, false, 1.f, false},
      {Reset::Continue, true, 0.7f, false},
  };
  for (const Case& c : cases) {
    // A crashed car, off to the side, spun and slid away, its button hidden.
    PrepareRun();
    const Vec3 oldPos = pc->oldPosCar;
    pc->ConvertCar(0.f);
    pc->CarPlay();
    pc->transform().SetPosition(Vec3(1.8f, 0.f, 0.f));
    pc->ButtonStart->SetActive(false);
    Step();
    pc->isDie = true;
    pc->BoxColl->SetEnabled(false);
    pc->RosCarLose();
    StepSeconds(1.1);
    PlayerController::isLoadDone = false;

    switch (c.reset) {
      case Reset::Load:
        pc->LoadCar();
        break;
      case Reset::Replay:
        pc->Replay();
        break;
      case Reset::Continue:
        pc->ResetCarContinues();
        break;
    }
    Step();
    const int i = static_cast<int>(c.reset);
    EXPECT_EQ(pc->isDie, c.isDie) << i;
    EXPECT_EQ(pc->transform().position(), Vec3(0.f)) << i;
    EXPECT_EQ(pc->transform().localScale, Vec3(1.f, 1.f, c.zScale)) << i;
    EXPECT_NEAR(std::abs(glm::dot(pc->Car->rotation(), Quat(1.f, 0.f, 0.f, 0.f))), 1.f, 1e-6f) << i;
    EXPECT_EQ(pc->Car->localPosition, oldPos) << i;
    EXPECT_TRUE(pc->ButtonStart->activeSelf()) << i;
    EXPECT_EQ(PlayerController::isLoadDone, c.setsLoadDone) << i;
    // The collider stays off until the start button is pressed.
    EXPECT_FALSE(pc->BoxColl->enabled()) << i;
    pc->BoxColl->SetEnabled(true);
  }
}

TEST_F(Car, OnlyTheFirstLoadCapturesTheModelsPlace) {
  pc->Car->localPosition = Vec3(0.f, 0.05f, 0.1f);
  pc->LoadCar();
  Step();
  EXPECT_TRUE(PlayerController::isLoadDone);
  EXPECT_EQ(pc->oldPosCar, Vec3(0.f, 0.05f, 0.1f));
  pc->Car->localPosition = Vec3(3.f, 0.f, 3.f);
  pc->LoadCar();
  Step();
  EXPECT_EQ(pc->oldPosCar, Vec3(0.f, 0.05f, 0.1f));
  EXPECT_EQ(pc->Car->localPosition, Vec3(0.f, 0.05f, 0.1f));
}
