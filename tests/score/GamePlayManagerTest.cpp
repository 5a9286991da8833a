// The score keeper and its overlay, built by the scene's own HUD builder: points, combo and
// bonus, the popup's rise and fade, the miss, the progress bar, the stars and the resets.
#include <gtest/gtest.h>

#include <string>

#include "platform/automation/Registry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/render/ParticleSystem.h"
#include "platform/tween/Tweens.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"
#include "run/GamePlayManager.h"
#include "run/ParticeControl.h"
#include "scene/Builders.h"

using namespace vt;

namespace {

class Score : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    AutomationRegistry::Get().Clear();
    ctx.engine = &engine;
    ctx.root = engine.CreateObject("GamePlay");
    ctx.GAMEPLAY = engine.CreateObject("GAMEPLAY", ctx.root);
    // As in the game: the gameplay group is hidden while the scene is built and shown for a run.
    ctx.GAMEPLAY->SetActive(false);
    ctx.world = engine.CreateObject("World", ctx.GAMEPLAY);
    ctx.hudCanvas = engine.CreateObject("HudCanvas", ctx.GAMEPLAY);
    BuildHud(ctx);
    ctx.GAMEPLAY->SetActive(true);
    gm = GamePlayManager::instance;
    ASSERT_NE(gm, nullptr);
    gm->LoadData(2);
  }
  void TearDown() override { AutomationRegistry::Get().Clear(); }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Step(Engine::kHeadlessStep);
  }
  // One row hit with `balls` balls, the way a node reports it.
  void HitRow(int balls = 1) {
    gm->EffectPerfect();
    for (int i = 0; i < balls; ++i) gm->ScorePlus();
  }
  static ParticleSystem* System(ParticeControl* group) {
    return group && !group->childrenParticleSytems.empty() ? group->childrenParticleSytems[0]
                                                           : nullptr;
  }
  std::string Text(Label* l) const { return l ? l->text : std::string("<none>"); }

  Engine engine;
  SceneContext ctx;
  GamePlayManager* gm = nullptr;
};

TEST_F(Score, TheSceneWiresTheOverlayAndNamesItForScripts) {
  ASSERT_NE(gm->txtScore_OG, nullptr);
  ASSERT_NE(gm->txtCombo, nullptr);
  ASSERT_NE(gm->txtComboPlus, nullptr);
  ASSERT_NE(gm->LineStarOn, nullptr);
  ASSERT_EQ(gm->lstStarOn.size(), 3u);
  ASSERT_EQ(gm->lstStarOff.size(), 3u);
  ASSERT_NE(System(gm->EffPerfect), nullptr);
  ASSERT_NE(System(gm->EffMiss), nullptr);
  ASSERT_NE(gm->txtScore_OG->spriteSet, nullptr);
  EXPECT_NE(gm->txtScore_OG->spriteSet->Get(1), nullptr);  // the score icon "<sprite=1>" names
  AutomationRegistry& reg = AutomationRegistry::Get();
  EXPECT_EQ(reg.Find("GamePlayManager"), gm->gameObject);
  EXPECT_EQ(reg.Find("GamePlayManager.txtScore_OG"), gm->txtScore_OG->gameObject);
  EXPECT_EQ(reg.Find("GamePlayManager.txtCombo"), gm->txtCombo->gameObject);
  EXPECT_EQ(reg.Find("GamePlayManager.txtComboPlus"), gm->txtComboPlus->gameObject);
  EXPECT_EQ(reg.Find("GamePlayManager.LineStarOn"), gm->LineStarOn->gameObject);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(reg.Find("GamePlayManager.lstStarOn[" + std::to_string(i) + "]"),
              gm->lstStarOn[i]->gameObject);
    EXPECT_EQ(reg.Find("GamePlayManager.lstStarOff[" + std::to_string(i) + "]"),
              gm->lstStarOff[i]->gameObject);
  }
  // Before the first star the earned stars are invisible and the bar is empty.
  for (Image* on : gm->lstStarOn) EXPECT_FLOAT_EQ(on->alpha(), 0.f);
  for (Image* off : gm->lstStarOff) EXPECT_FLOAT_EQ(off->alpha(), 1.f);
  EXPECT_FLOAT_EQ(gm->LineStarOn->fillAmount, 0.f);
}

TEST_F(Score, LoadDataZeroesTheCountersAndResetsTheThreeLabels) {
  HitRow(3);
  gm->SetLineStar();
  gm->ShakeStar();
  gm->StarLineOff();
  gm->LoadData(5);
  EXPECT_EQ(gm->idLevel, 5);
  EXPECT_EQ(gm->iScore, 0);
  EXPECT_EQ(gm->iCombo, 0);
  EXPECT_EQ(gm->idStar, 0);
  EXPECT_EQ(gm->iStar, 0);
  EXPECT_EQ(gm->countColl, 0);
  EXPECT_EQ(Text(gm->txtScore_OG), "<sprite=1>");
  EXPECT_EQ(Text(gm->txtCombo), "Combo x0");
  EXPECT_EQ(Text(gm->txtComboPlus), "");
}

TEST_F(Score, TheBonusGrowsByTenForEveryThirtyOfCombo) {
  const struct {
    int combo, bonus;
  } cases[] = {{1, 0},   {29, 0},  {30, 10},  {59, 10},  {60, 20},
               {89, 20}, {90, 30}, {100, 30}, {300, 100}};
  for (const auto& c : cases) EXPECT_EQ(GamePlayManager::BonusFor(c.combo), c.bonus) << c.combo;
}

TEST_F(Score, AHundredRowsOfOneBallScore1330) {
  for (int i = 1; i <= 100; ++i) {
    HitRow();
    Step();
  }
  EXPECT_EQ(gm->iScore, 29 + 330 + 630 + 341);
  EXPECT_EQ(gm->iCombo, 100);
  EXPECT_EQ(Text(gm->txtScore_OG), "<sprite=1>1330");
  EXPECT_EQ(Text(gm->txtCombo), "Combo x100");
  EXPECT_EQ(Text(gm->txtComboPlus), "+30");
}

TEST_F(Score, ThePopupFirstShowsAtComboThirtyThenRisesAndFades) {
  for (int i = 0; i < 29; ++i) HitRow();
  Step(10);
  EXPECT_EQ(Text(gm->txtComboPlus), "");
  const float rest = gm->yOldTextComboPlus;
  EXPECT_FLOAT_EQ(gm->txtComboPlus->transform().localPosition.y, rest);

  HitRow();
  EXPECT_EQ(Text(gm->txtComboPlus), "+10");
  EXPECT_EQ(Text(gm->txtCombo), "Combo x30");
  // Both start at once from their start values.
  EXPECT_FLOAT_EQ(gm->txtComboPlus->alpha(), 1.f);
  EXPECT_FLOAT_EQ(gm->txtComboPlus->transform().localPosition.y, rest);
  Step(30);
  EXPECT_NEAR(gm->txtComboPlus->alpha(), 0.5f, 1e-3f);
  EXPECT_NEAR(gm->txtComboPlus->transform().localPosition.y, rest + 10.f, 1e-2f);
  Step(30);
  EXPECT_FLOAT_EQ(gm->txtComboPlus->alpha(), 0.f);
  EXPECT_FLOAT_EQ(gm->txtComboPlus->transform().localPosition.y, rest + 20.f);
  // The next bonus hit starts the popup over from its resting place.
  HitRow();
  EXPECT_FLOAT_EQ(gm->txtComboPlus->alpha(), 1.f);
  EXPECT_FLOAT_EQ(gm->txtComboPlus->transform().localPosition.y, rest);
  Step(15);
  EXPECT_NEAR(gm->txtComboPlus->transform().localPosition.y, rest + 5.f, 1e-2f);
}

TEST_F(Score, ThreeBallsOfOneRowAtComboTwentyNineScoreThirteen) {
  for (int i = 0; i < 29; ++i) HitRow();
  ASSERT_EQ(gm->iScore, 29);
  HitRow(3);
  EXPECT_EQ(gm->iScore, 29 + 13);
  EXPECT_EQ(gm->iCombo, 30);
  EXPECT_EQ(Text(gm->txtScore_OG), "<sprite=1>42");
}

TEST_F(Score, AMissAtComboFortyFiveResetsTheComboAndTheNextHitHasNoPopup) {
  for (int i = 0; i < 45; ++i) HitRow();
  Step(61);  // the last popup has faded
  const int score = gm->iScore;
  ASSERT_EQ(score, 29 + 16 * 11);
  gm->EffectMiss();
  EXPECT_EQ(gm->iCombo, 0);
  EXPECT_EQ(gm->iScore, score);
  EXPECT_EQ(Text(gm->txtCombo), "Combo x0");
  // The miss effect takes over from the hit effect.
  EXPECT_EQ(System(gm->EffPerfect)->particleCount(), 0);
  EXPECT_TRUE(System(gm->EffMiss)->isPlaying());
  EXPECT_GT(System(gm->EffMiss)->particleCount(), 0);

  HitRow();
  EXPECT_EQ(Text(gm->txtCombo), "Combo x1");
  EXPECT_EQ(gm->iScore, score + 1);
  EXPECT_FLOAT_EQ(gm->txtComboPlus->alpha(), 0.f);
  EXPECT_FALSE(Tweens::IsTweening(gm->txtComboPlus));
  // And the hit effect takes over from the miss effect.
  EXPECT_EQ(System(gm->EffMiss)->particleCount(), 0);
  EXPECT_GT(System(gm->EffPerfect)->particleCount(), 0);
}

TEST_F(Score, TheProgressBarStepsOncePerWallspawnContact) {
  gm->numTotalNode = 4;
  const float expected[] = {0.25f, 0.5f, 0.75f, 1.f};
  for (float f : expected) {
    gm->SetLineStar();
    EXPECT_FLOAT_EQ(gm->LineStarOn->fillAmount, f);
  }
  EXPECT_EQ(gm->countColl, 4);
  // A chart without entries leaves the bar empty rather than dividing by zero.
  gm->numTotalNode = 0;
  gm->SetLineStar();
  EXPECT_FLOAT_EQ(gm->LineStarOn->fillAmount, 0.f);
}

TEST_F(Score, StarsAreChosenByTheStarLinesPassed) {
  // Line 1: box met, then its marker.
  gm->ShakeStar();
  Image* first = gm->lstStarOn[0];
  EXPECT_EQ(first->transform().localScale, Vec3(3.f));  // starts at once from the large scale
  gm->StarLineOff();
  // Line 2: the box is missed, only the marker passes.
  gm->StarLineOff();
  // Line 3: box and marker.
  gm->ShakeStar();
  gm->StarLineOff();
  Step(16);
  EXPECT_EQ(gm->iStar, 2);
  EXPECT_EQ(gm->idStar, 3);
  EXPECT_FLOAT_EQ(first->alpha(), 1.f);
  EXPECT_EQ(first->transform().localScale, Vec3(1.f));
  EXPECT_FLOAT_EQ(gm->lstStarOn[1]->alpha(), 0.f);
  EXPECT_FLOAT_EQ(gm->lstStarOn[2]->alpha(), 1.f);
  for (Image* off : gm->lstStarOff) EXPECT_FLOAT_EQ(off->alpha(), 0.f);
}

TEST_F(Score, AFourthStarInOneRunChangesNothing) {
  for (int i = 0; i < 3; ++i) {
    gm->ShakeStar();
    Step(16);
    gm->StarLineOff();
  }
  gm->idStar = 0;  // even with an earlier star's image chosen again, nothing moves
  Step(16);
  ASSERT_EQ(gm->iStar, 3);
  gm->ShakeStar();
  EXPECT_EQ(gm->iStar, 3);
  for (Image* on : gm->lstStarOn) {
    EXPECT_FALSE(Tweens::IsTweening(on));
    EXPECT_FALSE(Tweens::IsTweening(&on->transform()));
    EXPECT_EQ(on->transform().localScale, Vec3(1.f));
    EXPECT_FLOAT_EQ(on->alpha(), 1.f);
  }
}

TEST_F(Score, TheResetLeavesOnlyTheSpriteAnEmptyBarAndInvisibleStars) {
  gm->numTotalNode = 10;
  for (int i = 0; i < 5; ++i) {
    HitRow(2);
    gm->SetLineStar();
  }
  gm->ShakeStar();
  gm->StarLineOff();
  Step(20);
  gm->ShakeStar();  // still popping when the end-game screen resets the run
  Step(3);
  gm->ResetDataGamePlay();
  EXPECT_EQ(gm->iScore, 0);
  EXPECT_EQ(gm->iCombo, 0);
  EXPECT_EQ(gm->idStar, 0);
  EXPECT_EQ(gm->iStar, 0);
  EXPECT_EQ(gm->countColl, 0);
  EXPECT_EQ(Text(gm->txtScore_OG), "<sprite=1>");
  EXPECT_FLOAT_EQ(gm->LineStarOn->fillAmount, 0.f);
  // The combo label keeps its text until the next hit, miss or load.
  EXPECT_EQ(Text(gm->txtCombo), "Combo x5");
  Step(20);
  for (Image* on : gm->lstStarOn) EXPECT_EQ(on->color, Color(1.f, 1.f, 1.f, 0.f));
  for (Image* off : gm->lstStarOff) EXPECT_FLOAT_EQ(off->alpha(), 1.f);
  // A replay does not load the level again: counting starts over from the reset.
  HitRow();
  EXPECT_EQ(Text(gm->txtScore_OG), "<sprite=1>1");
  EXPECT_EQ(gm->idLevel, 2);
}

}  // namespace
