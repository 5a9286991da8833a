// The finish screen in a small play scene: the offer worked out from the score, the opening
// moves and the buttons appearing at their end, the reward paid through the coins on top of the
// end-game bonus, declining (only the end-game bonus), the run saved at the finish and the
// choice adding only the reward, and no rewarded ad ready.
#include <algorithm>
#include <string>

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

// A finished run is saved when the car crosses the finish: a game closed on the finish or
// end-game screen keeps its best stars and its end-game gold. Whatever the player then does, the
// balance ends with that gold once, plus the reward when the ad was watched; the best stars
// never go down; the end-game label counts up to the balance without jumping above it first.
TEST_F(FinishTest, AFinishedRunIsSavedAtTheFinishAndTheChoiceAddsOnlyTheBonus) {
  enum Choice { kClaim, kNoThanks, kNoThanksThenHome };
  struct Case {
    const char* name;
    Choice choice;
    int bestBefore, stars;
  } cases[] = {
      {"claim, a better run", kClaim, 1, 3},
      {"no thanks, a worse run", kNoThanks, 3, 1},
      {"no thanks, then Home before the credit", kNoThanksThenHome, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetGold(20);
    store.SetInt("KEY_LEVEL_STAR2", c.bestBefore);
    store.SetInt("KEY_LEVEL_SELECTED", 0);
    EndRun(2, 1234, c.stars);
    const int gold = 1234 / 100 + 10 * c.stars;
    const int best = std::max(c.bestBefore, c.stars);

    gameplay->SaveFinish();
    gameplay->SaveFinish();  // the finish comes once; a second call pays nothing
    EXPECT_EQ(Gold(), 20 + gold) << "saved at the finish";
    EXPECT_EQ(store.GetInt("KEY_LEVEL_STAR2", -1), best);
    EXPECT_EQ(store.GetInt("KEY_LEVEL_SELECTED", -1), 2);

    Seconds(1.5);
    gameplay->ShowFinish();
    Seconds(0.5);
    if (c.choice == kClaim)
      finish->AdsDone_Reward();
    else
      finish->AdsDone_ShowEG();
    ASSERT_TRUE(endGame->gameObject->activeSelf());
    EXPECT_EQ(Text(data->tmpMoneyGold_EG), "20") << "the run's gold is counted in later";

    const int reward = c.choice == kClaim ? 1234 / 5 : 0;
    int shownMost = 0;
    for (int f = 0; f < FramesFor(6.0); ++f) {
      Frame();
      shownMost = std::max(shownMost, std::stoi(Text(data->tmpMoneyGold_EG)));
      if (c.choice == kNoThanksThenHome && f == FramesFor(0.3)) endGame->ResetEndGame();
    }
    EXPECT_EQ(Gold(), 20 + gold + reward);
    EXPECT_EQ(store.GetInt("KEY_LEVEL_STAR2", -1), best) << "the best never goes down";
    if (c.choice != kNoThanksThenHome) {
      EXPECT_EQ(Text(data->tmpMoneyGold_EG), std::to_string(Gold()));
      EXPECT_EQ(shownMost, Gold());
      endGame->ResetEndGame();
    }
    Frame();
  }
}

// The gold held back on the label belongs to the showing of the finished run: a crashed run
// shown next is credited in full.
TEST_F(FinishTest, ACrashedRunAfterAFinishedOneIsCreditedInFull) {
  SetGold(0);
  EndRun(1, 1000, 2);
  gameplay->SaveFinish();
  gameplay->ShowEndGame(0.f);
  Seconds(0.2);
  endGame->ResetEndGame();  // Home before the credit
  Frame();
  EXPECT_EQ(Gold(), 30);

  EndRun(1, 500, 1);  // no finish: the continue offer was declined
  gameplay->ShowEndGame(0.f);
  EXPECT_EQ(Text(data->tmpMoneyGold_EG), "30");
  Seconds(3.0);
  EXPECT_EQ(Gold(), 30 + 15);
  EXPECT_EQ(Text(data->tmpMoneyGold_EG), "45");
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
