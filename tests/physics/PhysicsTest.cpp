// Trigger contacts: swept detection at low frame rates, dispatch order within a frame, both
// sides and all their components, leaving contacts on disable/deactivation, teleports, shapes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/SphereCollider.h"
#include "platform/tween/Tweens.h"

using namespace vt;

namespace {

std::vector<std::string>* gLog = nullptr;

// Logs "self<-other" for every enter it receives.
struct Recorder : Component {
  std::string label;
  explicit Recorder(std::string l = {}) : label(std::move(l)) {}
  void OnTriggerEnter(Collider& other) override {
    if (gLog)
      gLog->push_back((label.empty() ? gameObject->name : label) + "<-" + other.gameObject->name);
  }
};

enum class Kind { Box, Sphere };

Collider* AddShape(GameObject* o, Kind k, float size) {
  if (k == Kind::Box) return o->AddComponent<BoxCollider>(Vec3(size));
  return o->AddComponent<SphereCollider>(size * 0.5f);
}

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override { gLog = &log; }
  void TearDown() override { gLog = nullptr; }
  void Step(int frames = 1, double dt = Engine::kHeadlessStep) {
    for (int i = 0; i < frames; ++i) engine.Step(dt);
  }
  GameObject* Body(const char* name, Vec3 pos, Kind k = Kind::Box, float size = 1.f,
                   GameObject* parent = nullptr) {
    GameObject* o = engine.CreateObject(name, parent);
    o->transform.localPosition = pos;
    AddShape(o, k, size);
    o->AddComponent<Recorder>();
    return o;
  }
  PhysicsSystem& physics() { return PhysicsSystem::Of(engine); }

  std::vector<std::string> log;
  Engine engine;
};

using Strings = std::vector<std::string>;

struct ShapePair {
  const char* name;
  Kind car;
  Kind ball;
};

class ShapeTable : public PhysicsTest, public ::testing::WithParamInterface<ShapePair> {};

}  // namespace

// At 5 frames per second a row moving 5 units per frame jumps over the 1-unit car: it is never
// overlapping at the end of a frame, yet the sweep sees it pass.
TEST_P(ShapeTable, SweptContactAtFiveFramesPerSecond) {
  const ShapePair& c = GetParam();
  GameObject* car = Body("car", Vec3(0), c.car);
  car->tag = "player";
  GameObject* row = engine.CreateObject("row");
  row->transform.localPosition = Vec3(0, 0, 7.5f);
  GameObject* ball = Body("ball", Vec3(0.2f, 0, 0), c.ball, 1.f, row);
  ball->tag = "balltrue";
  Step(1, 0.2);
  EXPECT_TRUE(log.empty());
  for (float z : {2.5f, -2.5f, -7.5f}) {
    row->transform.localPosition.z = z;
    Step(1, 0.2);
  }
  EXPECT_EQ(log, (Strings{"car<-ball", "ball<-car"}));
  EXPECT_FALSE(
      physics().AreTouching(*car->GetComponent<Collider>(), *ball->GetComponent<Collider>()));
}

// Two balls of one row pass the car in one frame; the one met first along the sweep is reported
// first, whatever the creation order.
TEST_P(ShapeTable, TwoContactsInOneFrameInTheOrderTheyBegan) {
  const ShapePair& c = GetParam();
  GameObject* row = engine.CreateObject("row");
  row->transform.localPosition = Vec3(0, 0, 4);
  Body("far", Vec3(0, 0, 2), c.ball, 1.f, row);  // created first, met second
  Body("near", Vec3(0, 0, 0), c.ball, 1.f, row);
  Body("car", Vec3(0), c.car);  // created last: each pair dispatches the ball's side first
  Step();
  EXPECT_TRUE(log.empty());
  row->transform.localPosition.z = -4.f;
  Step();
  EXPECT_EQ(log, (Strings{"near<-car", "car<-near", "far<-car", "car<-far"}));
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShapeTable,
                         ::testing::Values(ShapePair{"boxBox", Kind::Box, Kind::Box},
                                           ShapePair{"sphereBox", Kind::Sphere, Kind::Box},
                                           ShapePair{"boxSphere", Kind::Box, Kind::Sphere},
                                           ShapePair{"sphereSphere", Kind::Sphere, Kind::Sphere}),
                         [](const ::testing::TestParamInfo<ShapePair>& i) {
                           return std::string(i.param.name);
                         });

TEST_F(PhysicsTest, AContactEntersOnceAndEndsWhenTheShapesPart) {
  GameObject* car = Body("car", Vec3(0));
  GameObject* ball = Body("ball", Vec3(0.5f, 0, 0));
  Step();
  EXPECT_EQ(log, (Strings{"car<-ball", "ball<-car"}));
  Step(5);
  EXPECT_EQ(log.size(), 2u);
  EXPECT_EQ(physics().contactCount(), 1u);
  ball->transform.localPosition.x = 1.f;  // faces touching: no overlap
  Step();
  EXPECT_EQ(physics().contactCount(), 0u);
  ball->transform.localPosition.x = 0.9f;
  Step();
  EXPECT_EQ(log.size(), 4u);  // a new contact
  (void)car;
}

TEST_F(PhysicsTest, EveryEnabledComponentOfBothObjectsHearsIt) {
  GameObject* car = Body("car", Vec3(0));
  car->AddComponent<Recorder>("car.second");
  car->AddComponent<Recorder>("car.off")->SetEnabled(false);
  Body("ball", Vec3(0, 0.5f, 0));
  Step();
  EXPECT_EQ(log, (Strings{"car<-ball", "car.second<-ball", "ball<-car"}));
}

namespace {

enum class Leave { DeactivateSelf, DeactivateParent, DisableCollider };

class LeaveTable : public PhysicsTest, public ::testing::WithParamInterface<Leave> {};

}  // namespace

TEST_P(LeaveTable, LeavingDropsContactsAndComingBackOverlappingIsANewEnter) {
  GameObject* car = Body("car", Vec3(0));
  GameObject* row = engine.CreateObject("row");
  GameObject* ball = Body("ball", Vec3(0.3f, 0, 0), Kind::Box, 1.f, row);
  Collider* carCol = car->GetComponent<Collider>();
  Collider* ballCol = ball->GetComponent<Collider>();
  Step();
  ASSERT_EQ(log.size(), 2u);
  auto setOn = [&](bool on) {
    switch (GetParam()) {
      case Leave::DeactivateSelf:
        ball->SetActive(on);
        break;
      case Leave::DeactivateParent:
        row->SetActive(on);
        break;
      case Leave::DisableCollider:
        ballCol->SetEnabled(on);
        break;
    }
  };
  setOn(false);
  EXPECT_FALSE(physics().AreTouching(*carCol, *ballCol));  // at once, not at the next step
  Step(2);
  EXPECT_EQ(log.size(), 2u);
  setOn(true);
  Step();
  EXPECT_EQ(log.size(), 4u);
  // Off and on again between two steps still counts as leaving.
  setOn(false);
  setOn(true);
  Step();
  EXPECT_EQ(log.size(), 6u);
}

INSTANTIATE_TEST_SUITE_P(Ways, LeaveTable,
                         ::testing::Values(Leave::DeactivateSelf, Leave::DeactivateParent,
                                           Leave::DisableCollider));

TEST_F(PhysicsTest, ADisabledColliderPassesUnseen) {
  Body("car", Vec3(0));
  GameObject* ball = Body("ball", Vec3(0, 0, 3));
  ball->GetComponent<Collider>()->SetEnabled(false);
  for (float z : {1.f, 0.f, -1.f, -3.f}) {
    ball->transform.localPosition.z = z;
    Step();
  }
  EXPECT_TRUE(log.empty());
}

TEST_F(PhysicsTest, ObjectsActivatedWhileOverlappingEnterAtTheNextStep) {
  GameObject* ball = Body("ball", Vec3(0));
  ball->SetActive(false);
  Body("car", Vec3(0));
  Step();
  EXPECT_TRUE(log.empty());
  ball->SetActive(true);
  Step();
  EXPECT_EQ(log, (Strings{"ball<-car", "car<-ball"}));
}

namespace {

struct JumpCase {
  const char* name;
  float from, to;
  bool resetSweep;
  bool expectEnter;
};

class JumpTable : public PhysicsTest, public ::testing::WithParamInterface<JumpCase> {};

}  // namespace

TEST_P(JumpTable, MovesOfAnyLengthSweepAndOnlyPlacementsDoNot) {
  const JumpCase& c = GetParam();
  Body("car", Vec3(0));
  GameObject* row = Body("row", Vec3(0, 0, c.from));
  Step();
  row->transform.localPosition.z = c.to;
  if (c.resetSweep) PhysicsSystem::ResetSweeps(*row);
  Step();
  EXPECT_EQ(!log.empty(), c.expectEnter) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Jumps, JumpTable,
    ::testing::Values(JumpCase{"sweptTen", -5.f, 5.f, false, true},
                      // A 300 ms frame on a fast track: tens of units in one step.
                      JumpCase{"sweptThirty", -10.f, 20.f, false, true},
                      JumpCase{"sweptThreeHundred", -150.f, 150.f, false, true},
                      JumpCase{"sweptPastTheCarWithoutReachingIt", 2.f, 400.f, false, false},
                      JumpCase{"placedTen", -5.f, 5.f, true, false},
                      JumpCase{"placedThreeHundred", -150.f, 150.f, true, false},
                      JumpCase{"placedOntoTheCar", -30.f, 0.f, true, true}),
    [](const ::testing::TestParamInfo<JumpCase>& i) { return std::string(i.param.name); });

namespace {

// The car's reactions: hide a star box it meets; switch its own collider off on an obstacle.
struct CarReactions : Component {
  void OnTriggerEnter(Collider& other) override {
    if (other.CompareTag("Star")) other.gameObject->SetActive(false);
    if (other.CompareTag("ballfalse")) gameObject->GetComponent<Collider>()->SetEnabled(false);
  }
};

}  // namespace

TEST_F(PhysicsTest, HandlersThatHideOrSwitchOffCutLaterCallsOfThatFrame) {
  GameObject* car = Body("car", Vec3(0));
  car->AddComponent<CarReactions>();
  GameObject* row = engine.CreateObject("row");
  row->transform.localPosition = Vec3(0, 0, 5);
  GameObject* star = Body("star", Vec3(0, 0, 0), Kind::Box, 1.f, row);
  star->tag = "Star";
  GameObject* obstacle = Body("obstacle", Vec3(0, 0, 2), Kind::Box, 1.f, row);
  obstacle->tag = "ballfalse";
  GameObject* ball = Body("ball", Vec3(0, 0, 4), Kind::Box, 1.f, row);
  ball->tag = "balltrue";
  Step();
  row->transform.localPosition.z = -5.f;  // all three pass in one frame: star, obstacle, ball
  Step();
  // The star hears nothing (hidden by the car's side first: the car was created first); the
  // obstacle contact happens on both sides; the car's collider is then off, so the ball is never
  // met.
  EXPECT_EQ(log, (Strings{"car<-star", "car<-obstacle", "obstacle<-car"}));
}

TEST_F(PhysicsTest, DestroyingAnObjectInsideAHandlerIsSafe) {
  struct Eater : Component {
    void OnTriggerEnter(Collider& other) override {
      gameObject->engine().DestroyImmediate(other.gameObject);
    }
  };
  GameObject* car = Body("car", Vec3(0));
  car->AddComponent<Eater>();
  Body("a", Vec3(0.2f, 0, 0));
  Body("b", Vec3(-0.2f, 0, 0));
  Step();
  EXPECT_EQ(log, (Strings{"car<-a", "car<-b"}));
  EXPECT_EQ(physics().contactCount(), 0u);
  EXPECT_EQ(physics().colliderCount(), 1u);
}

TEST_F(PhysicsTest, CollidersOfOneObjectNeverTouchEachOther) {
  GameObject* o = Body("o", Vec3(0));
  o->AddComponent<SphereCollider>(1.f);
  Step(2);
  EXPECT_TRUE(log.empty());
}

TEST_F(PhysicsTest, ShapesFollowScaleAndRotation) {
  GameObject* parent = engine.CreateObject("parent");
  parent->transform.localScale = Vec3(2.f);
  parent->transform.localPosition = Vec3(10, 0, 0);
  GameObject* bar = engine.CreateObject("bar", parent);
  bar->transform.SetLocalEulerAngles(Vec3(0, 90, 0));
  auto* box = bar->AddComponent<BoxCollider>(Vec3(4, 1, 1), Vec3(0.5f, 0, 0));
  Bounds b = box->bounds();
  // Local x turned onto world -z, doubled by the parent's scale.
  EXPECT_NEAR(b.center.x, 10.f, 1e-4);
  EXPECT_NEAR(b.center.z, -1.f, 1e-4);
  EXPECT_NEAR(b.extents.z, 4.f, 1e-4);
  EXPECT_NEAR(b.extents.x, 1.f, 1e-4);
  GameObject* ballObj = engine.CreateObject("ball", parent);
  ballObj->transform.localPosition = Vec3(0, 5, 0);
  auto* ball = ballObj->AddComponent<SphereCollider>(0.5f);
  EXPECT_NEAR(ball->bounds().extents.y, 1.f, 1e-5);
  EXPECT_NEAR(ball->bounds().center.y, 10.f, 1e-5);

  // A probe 3.5 units down world -z from the bar's centre touches only thanks to the scale.
  GameObject* probe = Body("probe", Vec3(10, 0, -4.4f));
  bar->AddComponent<Recorder>();
  Step();
  EXPECT_EQ(log, (Strings{"bar<-probe", "probe<-bar"}));
  (void)probe;
}

TEST_F(PhysicsTest, TheSystemEndsWithItsEngine) {
  {
    Engine other;
    GameObject* a = other.CreateObject("a");
    a->AddComponent<BoxCollider>();
    other.CreateObject("b")->AddComponent<BoxCollider>();
    other.Step(Engine::kHeadlessStep);
    EXPECT_EQ(PhysicsSystem::Of(other).contactCount(), 1u);
  }
  Engine fresh;
  EXPECT_EQ(PhysicsSystem::Of(fresh).colliderCount(), 0u);
}

// The track as the game drives it: tweens move the rows in step 7, contacts are found in step 4
// of the next frame.
TEST_F(PhysicsTest, TweenDrivenRowAtFiveFramesPerSecondAndAZeroLengthPlacement) {
  GameObject* car = Body("car", Vec3(0));
  car->tag = "player";
  GameObject* row = Body("row", Vec3(0, 0, 12.5f));
  DOLocalMoveZ(row->transform, -7.5f, 0.8f).SetEase(Ease::Linear);  // 5 units per 0.2 s frame
  for (int i = 0; i < 6; ++i) Step(1, 0.2);
  EXPECT_EQ(log, (Strings{"car<-row", "row<-car"}));
  // Recycled: placed at once far ahead, across the car, and marked as a placement (as the game
  // puts the car back); the jump is not swept.
  log.clear();
  DOLocalMoveZ(row->transform, 40.f, 0.f).OnComplete([row] { PhysicsSystem::ResetSweeps(*row); });
  Step(3);
  EXPECT_EQ(row->transform.localPosition.z, 40.f);
  EXPECT_TRUE(log.empty());
}
