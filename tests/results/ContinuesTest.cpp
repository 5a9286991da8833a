// The continue offer in a small play scene: the countdown and its bar over time (and the offer
// staying open after it), closing mid-count and opening again, declining and accepting through
// the simulated ad network, and a watch-ad press with no ad ready.
#include "ResultsTestScene.h"
#include "audio/SfxManager.h"

using namespace vt;
using namespace resultstest;

namespace {

class ContinuesTest : public ::testing::Test, public MiniResultsScene {
 protected:
  void SetUp() override {
    engine_ = std::make_unique<Engine>();
    Build(*engine_);
  }
  void TearDown() override {
    engine_.reset();
    Release();
  }
  std::string Count() { return Text(continues->txtCountCont); }
  float Fill() { return continues->BarContinues->fillAmount; }

  std::unique_ptr<Engine> engine_;
};

TEST_F(ContinuesTest, CountsDownFromFiveAndWaitsWithAnEmptyBar) {
  struct Sample {
    double at;
    const char* count;
    float fill;
  } samples[] = {{0.5, "5", 0.9f}, {1.5, "4", 0.7f}, {2.5, "3", 0.5f}, {3.5, "2", 0.3f},
                 {4.5, "1", 0.1f}, {5.5, "0", 0.f},  {9.5, "0", 0.f},  {30.0, "0", 0.f}};
  AudioSource* sfx = SfxManager::instance->aSource;
  const int sounds = sfx->oneShotCount();
  continues->Show();
  EXPECT_TRUE(continues->gameObject->activeSelf());
  EXPECT_EQ(Count(), "5");
  EXPECT_EQ(sfx->oneShotCount(), sounds + 1) << "a tick with each number";
  EXPECT_FLOAT_EQ(Fill(), 1.f);
  double now = 0.0;
  for (const Sample& s : samples) {
    Seconds(s.at - now);
    now = s.at;
    SCOPED_TRACE("at " + std::to_string(s.at) + " s");
    EXPECT_EQ(Count(), s.count);
    EXPECT_NEAR(Fill(), s.fill, 0.02f);
    EXPECT_TRUE(continues->gameObject->activeSelf()) << "only the player closes the offer";
  }
  EXPECT_EQ(sfx->oneShotCount(), sounds + 6) << "5 down to 0, then silence";
}

// However the offer closes, the countdown and the bar stop where they are; the next crash opens
// it again at 5 with a full bar.
TEST_F(ContinuesTest, ClosingStopsTheCountAndTheNextOpeningStartsOver) {
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"continue granted", [this] { continues->AdsDone_Reward(); }},
      {"declined", [this] { continues->AdsDone_ShowEG(); }},
      {"closed", [this] { continues->ResetScene(); }},
  };
  for (const auto& [name, close] : ways) {
    SCOPED_TRACE(name);
    continues->Show();
    Seconds(2.5);
    close();
    EXPECT_FALSE(continues->gameObject->activeSelf());
    const std::string count = Count();
    const float fill = Fill();
    EXPECT_EQ(count, "3");
    EXPECT_NEAR(fill, 0.5f, 0.02f);
    Seconds(2.0);
    EXPECT_EQ(Count(), count);
    EXPECT_FLOAT_EQ(Fill(), fill);
    EXPECT_FALSE(continues->IsRunning("CounterText"));

    continues->Show();
    EXPECT_EQ(Count(), "5");
    EXPECT_FLOAT_EQ(Fill(), 1.f);
    Seconds(1.5);
    EXPECT_EQ(Count(), "4");
    continues->ResetScene();
    if (endGame->gameObject->activeSelf()) endGame->ResetEndGame();
  }
}

// Declining hands the run's results to the end-game screen at once, without delay.
TEST_F(ContinuesTest, DecliningOpensTheEndGameScreenWithTheRunsResults) {
  EndRun(1, 420, 1);
  continues->Show();
  Seconds(1.0);
  continues->AdsDone_ShowEG();
  EXPECT_FALSE(continues->gameObject->activeSelf());
  EXPECT_TRUE(endGame->gameObject->activeSelf());
  EXPECT_EQ(Text(endGame->txtNameSong), "Tunnel Vision");
  EXPECT_EQ(gameplay->iScore, 0) << "the run's counters are cleared as the screen opens";
  Frame();
  EXPECT_GT(endGame->lstStarOn[0]->alpha(), 0.f) << "the first star starts at once";
  Seconds(2.0);
  EXPECT_EQ(Text(endGame->txtScore_EG), "420");
}

class ContinuesAdsTest : public ContinuesTest {
 protected:
  void SetUp() override {
    engine_ = std::make_unique<Engine>();
    Build(*engine_, true);
  }
};

TEST_F(ContinuesAdsTest, WatchingTheAdToTheEndGrantsTheContinue) {
  continues->Show();
  Seconds(1.5);
  ASSERT_TRUE(Click("SceneContinues.ButtonAds_Click"));
  Frames(2);
  ASSERT_TRUE(net->screen().showing);
  EXPECT_TRUE(net->screen().rewarded);
  EXPECT_TRUE(continues->gameObject->activeSelf()) << "the offer stays under the ad";
  ASSERT_TRUE(net->WatchToEnd());
  ASSERT_TRUE(net->CloseAd());
  ASSERT_GE(FramesUntil([&] { return !continues->gameObject->activeSelf(); }, 30), 0);
  EXPECT_FALSE(continues->IsRunning("CounterText"));
  EXPECT_FALSE(endGame->gameObject->activeSelf());
}

TEST_F(ContinuesAdsTest, DecliningShowsAnInterstitialFirst) {
  EndRun(0, 100, 0);
  continues->Show();
  Frames(2);
  ASSERT_TRUE(Click("SceneContinues.ButtonClose_Click"));
  Frames(2);
  ASSERT_TRUE(net->screen().showing);
  EXPECT_FALSE(net->screen().rewarded);
  EXPECT_TRUE(continues->gameObject->activeSelf());
  ASSERT_GE(FramesUntil([&] { return net->screen().closable; }, 600), 0);
  ASSERT_TRUE(net->CloseAd());
  ASSERT_GE(FramesUntil([&] { return !continues->gameObject->activeSelf(); }, 30), 0);
  EXPECT_TRUE(endGame->gameObject->activeSelf());
}

class ContinuesNoFillTest : public ContinuesTest {
 protected:
  void SetUp() override {
    engine_ = std::make_unique<Engine>();
    Build(*engine_, true, SimulatedAdNetwork::Fill::NoFill);
  }
};

// No rewarded ad: the ad manager's notice, the offer still open and its countdown running on
// (not restarted); the player can still decline, and without an interstitial the screen moves
// on in the next frame.
TEST_F(ContinuesNoFillTest, WatchAdWithNoAdReadyKeepsTheOfferOpen) {
  continues->Show();
  Seconds(1.5);
  ASSERT_TRUE(Click("SceneContinues.ButtonAds_Click"));
  Frame();
  EXPECT_TRUE(Shown("AdsManager.ConnectFail_Menu"));
  EXPECT_FALSE(net->screen().showing);
  EXPECT_TRUE(continues->gameObject->activeSelf());
  EXPECT_EQ(Count(), "4");
  Seconds(1.0);
  EXPECT_EQ(Count(), "3") << "the countdown runs on";

  ASSERT_TRUE(Click("AdsManager.ButtonX_FailMenu"));
  Frame();
  ASSERT_TRUE(Click("SceneContinues.ButtonClose_Click"));
  ASSERT_GE(FramesUntil([&] { return !continues->gameObject->activeSelf(); }, 3), 0);
  EXPECT_TRUE(endGame->gameObject->activeSelf());
}

}  // namespace
