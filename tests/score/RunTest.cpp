// A whole run through the real scene areas (tube, track, car, overlay): a chart of centre balls
// and no steering, so every row that the spawner gives out as a ball row is hit. The labels at
// the end are what the score rules predict, with the star lines and the finish taking rows of
// their own; the two tube-light rows play both shows.
#include <gtest/gtest.h>

#include <string>

#include "content/AssetBundler.h"
#include "content/DataManager.h"
#include "platform/automation/Registry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/format/Chart.h"
#include "platform/input/Input.h"
#include "platform/services/Services.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/UiScreen.h"
#include "platform/widgets/UiSystem.h"
#include "run/CameraFollow.h"
#include "run/GamePlayManager.h"
#include "run/PlayerController.h"
#include "run/SpawnNode.h"
#include "run/TubeController.h"
#include "scene/Builders.h"
#include "scene/LayerWiring.h"

using namespace vt;

namespace {

constexpr int kEntries = 90;
constexpr int kTubeLightRows[] = {10, 40};

std::string CentreBallChart() {
  vt::format::Chart chart;
  for (int k = 0; k < kEntries; ++k) {
    bool light = false;
    for (int r : kTubeLightRows) light |= r == k;
    // Type 13: one ball in the middle slot, right in the path of a car that never steers.
    chart.entries.push_back({13, 20.0 + 3 * k, light ? 1 : 0});
  }
  return chart.ToJson();
}

// Score of `rows` consecutive hits of one ball each, by the rules: 1 point a ball plus 10 for
// every full 30 of combo at each row.
int Predicted(int rows) {
  int score = 0;
  for (int c = 1; c <= rows; ++c) score += 1 + 10 * (c / 30);
  return score;
}

class Run : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    Input::Reset();
    UiSystem::Reset();
    UiScreen::Reset();
    Services::Reset();
    AutomationRegistry::Get().Clear();
    TubeController::isLoadDone = false;
    SpawnNode::isLoadDone = false;
    CameraFollow::isInHard = false;
    engine.Add(std::make_unique<vt::Input>(), vt::Slot::Input);
    engine.Add(std::make_unique<vt::UiSystem>(), vt::Slot::Interface);
    ctx.engine = &engine;
    BuildFrame(ctx);
    BuildTube(ctx);
    BuildTrack(ctx);
    BuildCar(ctx);
    BuildHud(ctx);
    bundler = engine.CreateObject("AssetBundler", ctx.root)->AddComponent<AssetBundler>();
    WireAssetBundler(*bundler);
    InfoDataLevel level;
    level.timesong = (20.f + 3.f * (kEntries - 1)) / 10.f;
    level.sizeball = 4.f;
    DataManager::listLevels = {level};
  }
  void TearDown() override {
    DataManager::listLevels.clear();
    AutomationRegistry::Get().Clear();
    Services::Reset();
    Input::Reset();
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Step(Engine::kHeadlessStep);
  }

  Engine engine;
  SceneContext ctx;
  AssetBundler* bundler = nullptr;
};

TEST_F(Run, ACentreBallChartWithoutSteeringEndsWithThePredictedLabels) {
  GamePlayManager* gm = GamePlayManager::instance;
  TubeController* tube = TubeController::instance;
  PlayerController* car = PlayerController::instance;
  SpawnNode* spawn = SpawnNode::instance;
  ASSERT_TRUE(gm && tube && car && spawn && CameraFollow::instance);

  // The play loader's road: show the gameplay group, record the level, prepare every part.
  ctx.GAMEPLAY->SetActive(true);
  gm->LoadData(0);
  tube->LoadTube();
  CameraFollow::instance->LoadCamera();
  car->LoadCar();
  bundler->strData = CentreBallChart();
  spawn->SpawnLevel();
  ASSERT_TRUE(SpawnNode::isLoadDone);
  ASSERT_EQ(gm->numTotalNode, kEntries);
  Step();
  car->ButtonStart_Click();

  const int maxFrames = static_cast<int>((DataManager::listLevels[0].timesong + 8.f) * 60.f);
  int frame = 0;
  while (frame < maxFrames && !(spawn->sqNode.valid() && spawn->sqNode.IsComplete())) {
    Step();
    ++frame;
  }
  ASSERT_LT(frame, maxFrames) << "the run did not end";
  Step(3 * 60);  // the car drives off through the last star line and the finish

  // Entries 29 and 59 (k + 1 = 30, 60) become star lines, the last one is the finish: those
  // three are no ball rows. Star-line rows neither score nor break the combo.
  const int rows = kEntries - 3;
  EXPECT_EQ(gm->iCombo, rows);
  EXPECT_EQ(gm->iScore, Predicted(rows));
  EXPECT_EQ(gm->txtScore_OG->text, "<sprite=1>" + std::to_string(Predicted(rows)));
  EXPECT_EQ(gm->txtCombo->text, "Combo x" + std::to_string(rows));
  EXPECT_EQ(gm->txtComboPlus->text, "+20");
  EXPECT_EQ(gm->iStar, 3);
  EXPECT_EQ(gm->idStar, 3);
  // One step of the bar for every row passed and one for the finish gate: full.
  EXPECT_FLOAT_EQ(gm->LineStarOn->fillAmount, 1.f);

  EXPECT_EQ(tube->countTube, 2);
  EXPECT_EQ(tube->ListTube->localScale, Vec3(20.f));  // the second show grew the tube
  tube->LoadTube();                                   // and the next run puts it back
  EXPECT_EQ(tube->ListTube->localScale, Vec3(1.f));
}

}  // namespace
