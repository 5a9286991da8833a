// Track rows: what each type code builds, the sweeping ball, the pulsing spikes, and the row's
// reactions to the car and to the recycling wall in a running scene.
#include <cctype>
#include <optional>
#include <string>

#include "TrackFixture.h"
#include "run/CameraFollow.h"
#include "run/EffectNodeFailse.h"

using namespace vt;

namespace {

class InfoNodeTest : public TrackFixture {
 protected:
  void SetUp() override {
    TrackFixture::SetUp();
    Load(EvenRows(30));
    node = Slot(0);
  }
  InfoNode* node = nullptr;
};

struct CodeCase {
  int code;
  std::vector<int> balls;
  std::optional<float> obstacle0, obstacle1;  // local x when shown
  bool pane;
  bool scoring;
};

}  // namespace

TEST_F(InfoNodeTest, EachTypeCodeBuildsItsRow) {
  // clang-format off
  const CodeCase cases[] = {
      {0,   {},              {},    {},   true,  false},
      {1,   {},              {},    {},   true,  false},
      {3,   {1, 2, 3},       {},    {},   false, true},
      {5,   {0, 1, 2, 3, 4}, {},    {},   false, true},
      {10,  {0},             {},    {},   false, true},
      {11,  {0},             {},    {},   false, true},
      {12,  {1},             {},    {},   false, true},
      {13,  {2},             {},    {},   false, true},
      {14,  {3},             {},    {},   false, true},
      {15,  {4},             {},    {},   false, true},
      {20,  {0, 1},          {},    {},   false, true},
      {21,  {3, 4},          {},    {},   false, true},
      {22,  {0, 1},          1.5f,  {},   false, true},
      {23,  {3, 4},          -1.5f, {},   false, true},
      {-10, {},              0.f,   {},   false, false},
      {-11, {},              2.5f,  {},   false, false},
      {-12, {},              -2.5f, {},   false, false},
      {-20, {},              -2.5f, 2.5f, false, false},
      {-21, {},              -2.5f, 0.f,  false, false},
      {-22, {},              0.f,   2.5f, false, false},
      {999, {},              {},    {},   false, false},
      {2,   {},              {},    {},   false, false},
      {4,   {},              {},    {},   false, false},
      {16,  {},              {},    {},   false, false},
      {24,  {},              {},    {},   false, false},
      {-1,  {},              {},    {},   false, false},
  };
  // clang-format on
  // Build every code after a row that shows everything, so nothing is left over by chance.
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.code);
    node->SetDataNode(3.f, 5, false);
    node->SetDataNode(3.f, -20, false);
    node->SetDataNode(3.f, 0, false);
    node->isHit = true;
    node->SetDataNode(17.5f, c.code, true);
    EXPECT_EQ(node->typeNode, c.code);
    EXPECT_TRUE(node->isTubeLight);
    EXPECT_FALSE(node->isHit);
    EXPECT_EQ(node->transform().localPosition, Vec3(0.f, 0.f, 17.5f));
    for (int i = 0; i < 5; ++i) {
      const bool want = std::find(c.balls.begin(), c.balls.end(), i) != c.balls.end();
      EXPECT_EQ(node->lstNodeTrue[i]->activeSelf(), want) << "ball " << i;
      EXPECT_EQ(node->lstNodeTrue[i]->transform.localPosition.x, -2.f + i) << "ball " << i;
    }
    EXPECT_EQ(node->lstNodeFalse[0]->activeSelf(), c.obstacle0.has_value());
    EXPECT_EQ(node->lstNodeFalse[1]->activeSelf(), c.obstacle1.has_value());
    if (c.obstacle0) {
      EXPECT_EQ(node->lstNodeFalse[0]->transform.localPosition.x, *c.obstacle0);
    }
    if (c.obstacle1) {
      EXPECT_EQ(node->lstNodeFalse[1]->transform.localPosition.x, *c.obstacle1);
    }
    EXPECT_EQ(node->NodeConvert->activeSelf(), c.pane);
    EXPECT_EQ(node->PlaneConvert->activeSelf(), c.pane);
    EXPECT_EQ(node->isNotNodeMusic, !c.scoring);
    // Spikes pulse exactly while their obstacle is part of the row.
    EXPECT_EQ(node->EffectFail1->sqNodeFalse.IsPlaying(), c.obstacle0.has_value());
    EXPECT_EQ(node->EffectFail2->sqNodeFalse.IsPlaying(), c.obstacle1.has_value());
  }
}

TEST_F(InfoNodeTest, SweepingBallCrossesTheTubeAndStopsWhenTheRowIsRebuilt) {
  node->SetDataNode(50.f, 10, false);
  Transform& ball = node->lstNodeTrue[0]->transform;
  EXPECT_EQ(ball.localPosition.x, -2.f);
  // The sweep starts within 0.9 s; from then on ball 0 goes back and forth between -2 and +2.
  float lo = 10.f, hi = -10.f;
  Step(60 + 3 * 60);
  ASSERT_TRUE(node->sqMoveNode.IsPlaying());
  for (int i = 0; i < 120; ++i) {
    Step(1);
    lo = std::min(lo, ball.localPosition.x);
    hi = std::max(hi, ball.localPosition.x);
    EXPECT_GE(ball.localPosition.x, -2.f - 1e-4f);
    EXPECT_LE(ball.localPosition.x, 2.f + 1e-4f);
  }
  EXPECT_NEAR(lo, -2.f, 0.1f);
  EXPECT_NEAR(hi, 2.f, 0.1f);

  node->SetDataNode(60.f, 20, false);
  EXPECT_EQ(ball.localPosition.x, -2.f);
  EXPECT_FALSE(node->sqMoveNode.valid());
  Step(120);
  EXPECT_EQ(ball.localPosition.x, -2.f);
}

TEST_F(InfoNodeTest, SweepWaitingForItsStartDoesNotStartOnTheNextRow) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    node->SetDataNode(50.f, 10, false);
    node->SetDataNode(50.f, 11, false);  // before the delay is over
    Step(70);
    EXPECT_EQ(node->lstNodeTrue[0]->transform.localPosition.x, -2.f);
    EXPECT_FALSE(node->sqMoveNode.IsActive());
  }
}

TEST_F(InfoNodeTest, SpikesPulseInCounterPhaseAndStop) {
  EffectNodeFailse* eff = node->EffectFail1;
  node->SetDataNode(50.f, -10, false);
  // The start values apply at once.
  EXPECT_EQ(eff->Gai1->localScale.y, 0.f);
  EXPECT_EQ(eff->Gai2->localScale.y, 1.f);
  struct Sample {
    int frames;  // after the set-up, at 60 frames per second
    float gai1;
  } samples[] = {{12, 0.5f}, {24, 1.f}, {36, 0.5f}, {48, 0.f}, {60, 0.5f}, {72, 1.f}, {96, 0.f}};
  int done = 0;
  for (const Sample& s : samples) {
    Step(s.frames - done);
    done = s.frames;
    SCOPED_TRACE(s.frames);
    EXPECT_NEAR(eff->Gai1->localScale.y, s.gai1, 1e-3f);
    EXPECT_NEAR(eff->Gai2->localScale.y, 1.f - s.gai1, 1e-3f);
  }
  Step(6);
  node->SetDataNode(50.f, 13, false);
  EXPECT_FALSE(eff->sqNodeFalse.valid());
  const float g1 = eff->Gai1->localScale.y, g2 = eff->Gai2->localScale.y;
  Step(30);
  EXPECT_EQ(eff->Gai1->localScale.y, g1);
  EXPECT_EQ(eff->Gai2->localScale.y, g2);
  eff->CheckOffEff();  // nothing running: nothing happens
}

TEST_F(InfoNodeTest, RowPassingTheCarSwitchesShakesOnlyForCodeOne) {
  MakeCar();
  struct Case {
    int code;
    bool shakes;
  } cases[] = {{0, false}, {13, false}, {999, false}, {1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    CameraFollow::isInHard = false;
    spawn->transform().SetLocalZ(0.f);
    node->SetDataNode(5.f, c.code, false);
    Step(1);
    spawn->transform().SetLocalZ(-10.f);  // carried past the car in one frame (swept)
    Step(1);
    EXPECT_EQ(CameraFollow::isInHard, c.shakes);
  }
  CameraFollow::isInHard = false;
}

TEST_F(InfoNodeTest, CarTouchingABallHitsTheRowOnceAndHidesTheBall) {
  GameObject* car = MakeCar(Vec3(4.6f, 0.6f, 1.4f));  // wide enough for all five balls
  node->SetDataNode(5.f, 5, false);
  Step(1);
  spawn->transform().SetLocalZ(-4.8f);  // balls on the car, the row's trigger not yet
  Step(2);
  EXPECT_TRUE(node->isHit);
  for (GameObject* b : node->lstNodeTrue) EXPECT_FALSE(b->activeSelf());
  // A ball that is not shown is not touched; something else tagged differently does nothing.
  car->tag = "other";
  node->SetDataNode(5.f, 13, false);
  spawn->transform().SetLocalZ(0.f);
  Step(1);
  spawn->transform().SetLocalZ(-4.8f);
  Step(2);
  EXPECT_FALSE(node->isHit);
  EXPECT_TRUE(node->lstNodeTrue[2]->activeSelf());
}

TEST_F(InfoNodeTest, RowsMeetingTheWallTakeTheNextEntriesInOrder) {
  // 30 rows 2 units apart; the wall stands behind the car.
  SetLevel(6.f, 2.f);
  Load(EvenRows(30, 1.0, 13));
  spawn->StartNodeRun();
  Step(60);  // 1 s: the track moved 10 units; no row has reached the wall yet
  EXPECT_EQ(spawn->idNodeShowed, 20);
  Step(120);  // 3 s: the rows at z 2 to 8 are past the wall (world z -28 to -22)
  EXPECT_EQ(spawn->idNodeShowed, 24);
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(Slot(j)->transform().localPosition.z, spawn->lstDataNode[20 + j].zpos) << j;
    EXPECT_GT(Slot(j)->transform().position().z, 0.f) << j;
  }
  EXPECT_EQ(Slot(4)->transform().localPosition.z, spawn->lstDataNode[4].zpos);
  Step(3 * 60 + 2);
  EXPECT_EQ(ContainerZ(), -60.f);
  EXPECT_EQ(spawn->idNodeShowed, 30);
}

TEST_F(InfoNodeTest, RowsPlacedOnTopOfEachOtherDoNotRecycleEachOther) {
  Load(EvenRows(30, 1.0, 13));
  for (int j = 0; j < 20; ++j) Slot(j)->SetDataNode(10.f, 13, false);
  Step(3);
  EXPECT_EQ(spawn->idNodeShowed, 20);
}

namespace {
// Lists, in order, what enters the car stand-in's trigger.
struct ContactLog : Component {
  std::vector<std::string> names;
  void OnTriggerEnter(Collider& other) override { names.push_back(other.gameObject->name); }
};
}  // namespace

TEST_F(InfoNodeTest, CarMeetsARowsBallsBeforeTheRowItselfEvenWithSlowFrames) {
  // The car's racing shape: 0.9 x 0.8 x 1.8 scaled to 70 % along z.
  GameObject* car = MakeCar(Vec3(0.9f, 0.8f, 1.8f * 0.7f));
  auto* seen = car->AddComponent<ContactLog>();
  for (float sizeball : {4.f, 12.f}) {  // 40 and 120 units per second: 4 and 12 units a frame
    SCOPED_TRACE(sizeball);
    SetLevel(10.f, sizeball);
    Load(EvenRows(25, 4.0, 13));  // ball 2 stands in front of the car in every row
    spawn->StartNodeRun();
    seen->names.clear();
    Step(40, 0.1);
    std::vector<std::string> order;
    for (const std::string& n : seen->names)
      if (n == "Ball2" || (!n.empty() && std::isdigit(static_cast<unsigned char>(n[0]))))
        order.push_back(n == "Ball2" ? "ball" : "row");
    ASSERT_GE(order.size(), 10u);
    for (std::size_t i = 0; i + 1 < order.size(); i += 2) {
      EXPECT_EQ(order[i], "ball") << i;
      EXPECT_EQ(order[i + 1], "row") << i;
    }
  }
}
