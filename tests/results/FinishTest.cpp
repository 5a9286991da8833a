// The finish screen in a small play scene: the offer worked out from the score, the opening
// moves and the buttons appearing at their end, the reward paid through the coins on top of the
// end-game bonus, declining (only the end-game bonus), and no rewarded ad ready.
#include "ResultsTestScene.h"

using namespace vt;
using namespace resultstest;

namespace {

class FinishTest : public ::testing::Test, public MiniResultsScene {
 protected:
  void SetUp() override {
    engine_ = std::make_unique<Engine>();
    Build(*engine_);
  }
  void TearDown() override {
    engine_.reset();
    Release();
  }
  bool ButtonsShown() {
    return finish->ButtonAds->activeSelf() && finish->ButtonNoThank->activeSelf();
  }

  std::unique_ptr<Engine> engine_;
};

TEST_F(FinishTest, OfferIsAFifthOfTheScore) {
  struct Case {
    int score, reward;
    const char* text;
  } cases[] = {{1234, 246, "<sprite=2>246<sprite=0>"},
               {4, 0, "<sprite=2>0<sprite=0>"},
               {5, 1, "<sprite=2>1<sprite=0>"},
               {0, 0, "<sprite=2>0<sprite=0>"}};
  for (const Case& c : cases) {
    SCOPED_TRACE("score " + std::to_string(c.score));
    finish->ShowWinScene(c.score);
    EXPECT_EQ(finish->iReward, c.reward);
    EXPECT_EQ(Text(finish->txtReward), c.text);
    EXPECT_EQ(Text(finish->txtScore), "<sprite=1>" + std::to_string(c.score));
    Seconds(0.5);
    EXPECT_TRUE(ButtonsShown()) << "the box opens whatever the offer";
    finish->ResetScene();
  }
}

TEST_F(FinishTest, OpeningJumpsToTheStartValuesAndShowsTheButtonsWhenTheBoxIsIn) {
  EXPECT_FALSE(ButtonsShown()) << "hidden until the first opening";
  finish->ShowWinScene(500);
  // Start values, applied in the call.
  EXPECT_EQ(finish->BG_L->localPosition, finish->vtBG_L);
  EXPECT_EQ(finish->BG_R->localPosition, finish->vtBG_R);
  EXPECT_FLOAT_EQ(finish->BG_Finish->localPosition.x, finish->vtBG_Finish);
  EXPECT_EQ(finish->BoxGold->localScale, Vec3(0.f));
  EXPECT_FLOAT_EQ(finish->BGBlack->alpha(), 0.f);

  int shownAt = FramesUntil([&] { return ButtonsShown(); }, 60);
  EXPECT_NEAR(shownAt, FramesFor(SceneFinish::kOpenTime), 1);
  EXPECT_EQ(finish->BG_L->localPosition, Vec3(0.f));
  EXPECT_EQ(finish->BG_R->localPosition, Vec3(0.f));
  EXPECT_FLOAT_EQ(finish->BG_Finish->localPosition.x, 0.f);
  EXPECT_EQ(finish->BoxGold->localScale, Vec3(1.f));
  EXPECT_FLOAT_EQ(finish->BGBlack->alpha(), 0.5f);
  EXPECT_TRUE(Shown("SceneFinish.ButtonAds_Click"));
  EXPECT_TRUE(Shown("SceneFinish.ButtonNoThank_Click"));
}

// The reward goes through the coins: it is added only after the last coin has landed, on top of
// what the end-game screen credits later. The end-game screen opens at once, its star reveal
// waiting 1 s for the coins.
TEST_F(FinishTest, RewardIsPaidByTheCoinsThenTheEndGameScreenAddsItsBonus) {
  SetGold(20);
  EndRun(2, 1234, 1);
  gameplay->ShowFinish();
  EXPECT_EQ(finish->iReward, 246);
  Seconds(0.5);
  finish->AdsDone_Reward();
  EXPECT_FALSE(finish->gameObject->activeSelf());
  GoldReward* coins = finish->GoldReward_EG;
  EXPECT_TRUE(coins->gameObject->activeSelf());
  ASSERT_TRUE(endGame->gameObject->activeSelf());
  EXPECT_EQ(Text(endGame->txtNameSong), "Night Rider");

  const int n = static_cast<int>(coins->lstGoldReward.size());
  int paidAt = -1, starAt = -1;
  for (int f = 1; f <= FramesFor(1.5); ++f) {
    Frame();
    if (paidAt < 0 && Gold() == 20 + 246) paidAt = f;
    if (starAt < 0 && endGame->lstStarOn[0]->alpha() > 0.f) starAt = f;
  }
  EXPECT_NEAR(paidAt, FramesFor(0.045 * n + 0.5), 2);
  EXPECT_NEAR(starAt, FramesFor(1.0), 2);
  // The end-game bonus (1234 / 100 = 12, plus 10 for the star) follows its count.
  ASSERT_GE(FramesUntil([&] { return Gold() == 20 + 246 + 22; }, 300), 0);
  Seconds(1.0);
  EXPECT_EQ(Gold(), 20 + 246 + 22);
}

class FinishAdsTest : public FinishTest {
 protected:
  void SetUp() override {
    engine_ = std::make_unique<Engine>();
    Build(*engine_, true);
  }
};

TEST_F(FinishAdsTest, WatchingTheAdPaysTheRewardOnTopOfTheEndGameBonus) {
  SetGold(0);
  EndRun(0, 1000, 0);
  gameplay->ShowFinish();
  ASSERT_GE(FramesUntil([&] { return ButtonsShown(); }, 60), 0);
  Frame();
  ASSERT_TRUE(Click("SceneFinish.ButtonAds_Click"));
  Frames(2);
  ASSERT_TRUE(net->screen().showing);
  EXPECT_TRUE(finish->gameObject->activeSelf()) << "the screen stays under the ad";
  ASSERT_TRUE(net->WatchToEnd());
  ASSERT_TRUE(net->CloseAd());
  ASSERT_GE(FramesUntil([&] { return !finish->gameObject->activeSelf(); }, 30), 0);
  ASSERT_GE(FramesUntil([&] { return Gold() >= 200; }, 300), 0);
  EXPECT_EQ(Gold(), 200);
  Seconds(4.0);
  EXPECT_EQ(Gold(), 210) << "the end-game bonus of 1000 points comes on top";
}

TEST_F(FinishAdsTest, DecliningPaysOnlyTheEndGameBonus) {
  SetGold(0);
  EndRun(0, 1000, 0);
  gameplay->ShowFinish();
  ASSERT_GE(FramesUntil([&] { return ButtonsShown(); }, 60), 0);
  Frame();
  ASSERT_TRUE(Click("SceneFinish.ButtonNoThank_Click"));
  Frames(2);
  ASSERT_TRUE(net->screen().showing);
  ASSERT_GE(FramesUntil([&] { return net->screen().closable; }, 600), 0);
  ASSERT_TRUE(net->CloseAd());
  ASSERT_GE(FramesUntil([&] { return !finish->gameObject->activeSelf(); }, 30), 0);
  EXPECT_FALSE(finish->GoldReward_EG->gameObject->activeSelf());
  Seconds(4.0);
  EXPECT_EQ(Gold(), 10) << "only the end-game bonus of 1000 points";
}

class FinishNoFillTest : public FinishTest {
 protected:
  void SetUp() override {
    engine_ = std::make_unique<Engine>();
    Build(*engine_, true, SimulatedAdNetwork::Fill::NoFill);
  }
};

TEST_F(FinishNoFillTest, NoRewardedAdLeavesTheScreenOpenWithBothButtons) {
  finish->ShowWinScene(800);
  ASSERT_GE(FramesUntil([&] { return ButtonsShown(); }, 60), 0);
  Frame();
  ASSERT_TRUE(Click("SceneFinish.ButtonAds_Click"));
  EXPECT_TRUE(Shown("AdsManager.ConnectFail_Menu"));
  EXPECT_TRUE(finish->gameObject->activeSelf());
  ASSERT_TRUE(Click("AdsManager.ButtonX_FailMenu"));
  Frame();
  ASSERT_TRUE(Click("SceneFinish.ButtonAds_Click")) << "still usable";
  ASSERT_TRUE(Click("AdsManager.ButtonX_FailMenu"));
  Frame();
  ASSERT_TRUE(Click("SceneFinish.ButtonNoThank_Click"));
  // No interstitial either: on in the next frame.
  ASSERT_GE(FramesUntil([&] { return !finish->gameObject->activeSelf(); }, 3), 0);
}

}  // namespace
