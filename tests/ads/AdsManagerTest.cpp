// AdsManager against the simulated ad network on the engine's frames: the boot gate and its
// timeout, load series and their retries, reward and after-ad routing on the next frame, the
// connection-failure panel, the app-open ad on return to the app, development switches, and
// tearing the manager down while the network is busy.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "platform/adsdk/SimulatedAdNetwork.h"
#include "platform/device/Log.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/services/Services.h"
#include "scene/LayerWiring.h"
#include "ui/InfoLevel.h"

using namespace vt;

namespace {

using Fill = SimulatedAdNetwork::Fill;

// Each test drives a real AdsManager against its own simulated network by stepping the engine by
// hand, so delays are counted in frames and 60 frames make one second. Results are read from four
// places: the list of screen calls, the drained log lines, the network's load counters and what is
// on its screen. LoadData starts the boot; tests that skip it activate the manager's object
// themselves or call methods that need no frame.
class AdsManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Input, Log and isAcceptAdOpen are reached through the class and outlive a test, so they are
    // put back to a known state here before anything is built.
    Input::Reset();
    Log::SetEcho(false);
    Log::Drain();
    AdsManager::isAcceptAdOpen = true;
    net = std::make_unique<SimulatedAdNetwork>(11);
    engine = std::make_unique<Engine>();
    engine->Add(std::make_unique<vt::Input>(), vt::Slot::Input);
    // The network is driven by this engine's frames, so it moves only when a test calls Step.
    net->Attach(*engine);
    GameObject* obj = engine->CreateObject("AdsManager");
    ads = obj->AddComponent<AdsManager>();
    WireAds(*ads);
    // The manager gets a plain pointer; the fixture keeps ownership, and the network must
    // therefore outlive the engine that owns the manager.
    ads->network = net.get();
    // Both panels start hidden, so a panel found active later was opened by the manager or by the
    // test itself.
    failMenu = engine->CreateObject("ConnectFail_Menu");
    failMenu->SetActive(false);
    failEG = engine->CreateObject("ConnectFail_EG");
    failEG->SetActive(false);
    ads->ConnectFail_Menu = failMenu;
    ads->ConnectFail_EG = failEG;
    // Every reported screen call is recorded as a name such as "GoldReward.ShowReward". Comparing
    // the whole list checks the target, the order and the number of calls at once.
    ads->callObserver = [this](const std::string& c) { calls.push_back(c); };
    obj->SetActive(false);  // as in the scene: the boot activates it
  }
  void TearDown() override {
    // The manager goes with the engine and waits for the network; the network goes last.
    engine.reset();
    net.reset();
    // The switch is static and the return-to-app test leaves it false, which would otherwise carry
    // over into code that runs after this test.
    AdsManager::isAcceptAdOpen = true;
    Log::SetEcho(true);
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine->Step(Engine::kHeadlessStep);
  }
  // Steps until `done` holds; returns the frames it took, or -1 after `maxFrames`.
  int StepUntil(const std::function<bool()>& done, int maxFrames = 3000) {
    for (int f = 0; f < maxFrames; ++f) {
      if (done()) return f;
      Step();
    }
    return done() ? maxFrames : -1;
  }
  // Draining empties the log, so the lines are collected in logs first and a line taken by one
  // call can still be found by a later one. The whole line must match.
  bool Logged(const std::string& line) {
    for (const std::string& l : Log::Drain()) logs.push_back(l);
    return std::find(logs.begin(), logs.end(), line) != logs.end();
  }
  // Counts over every line collected so far, not just those since the last call. Searching
  // backwards from position 0 can only match at the start of a line, which makes it a prefix test.
  int CountLogsStartingWith(const std::string& prefix) {
    for (const std::string& l : Log::Drain()) logs.push_back(l);
    return static_cast<int>(std::count_if(
        logs.begin(), logs.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }
  // adsLock guards the ad pointers, so it is held while the pointer is tested and used. It is
  // released on return, before StepUntil runs the next frame, so the manager can take it again.
  bool RewardedReady() {
    std::lock_guard<std::mutex> lk(ads->adsLock);
    return ads->rewardedAd && ads->rewardedAd->IsLoaded();
  }
  bool InterReady() {
    std::lock_guard<std::mutex> lk(ads->adsLock);
    return ads->interstitialAd && ads->interstitialAd->IsLoaded();
  }
  // Unlike the two helpers above, this asks only whether an ad object is held, not whether it is
  // loaded.
  bool AppOpenStored() {
    std::lock_guard<std::mutex> lk(ads->adsLock);
    return ads->appOpenAd != nullptr;
  }
  // Boots online, closes the first app-open ad and waits until the formats have loaded.
  void BootOnlineAndSettle() {
    ads->LoadData();
    ASSERT_GE(StepUntil([&] { return ads->isLoadDone; }), 0);
    ASSERT_TRUE(net->screen().showing);
    ASSERT_TRUE(net->CloseAd());
    ASSERT_GE(StepUntil([&] {
                return RewardedReady() && InterReady() && !ads->isRequesting_Banner &&
                       AppOpenStored();
              }),
              0);
    // Tests that start here compare the whole list, so it has to begin empty.
    calls.clear();
  }

  // Members are destroyed in reverse order, so with net declared before engine the engine goes
  // first, the same order TearDown uses.
  std::unique_ptr<SimulatedAdNetwork> net;
  std::unique_ptr<Engine> engine;
  AdsManager* ads = nullptr;
  GameObject* failMenu = nullptr;
  GameObject* failEG = nullptr;
  std::vector<std::string> calls;
  std::vector<std::string> logs;
};

}  // namespace

// The boot waits for the first app-open ad: until it is presented, until its series has failed,
// or 10 s after the first request.
TEST_F(AdsManagerTest, BootGateOpensOnPresentationFailedSeriesOrTimeout) {
  struct Case {
    const char* mode;
    int minFrames, maxFrames;  // from the first app-open request to the open gate
    bool adShown;
    int appOpenLoads;
  };
  // Frame ranges follow from the mode. With nofill, five attempts of 12 to 32 frames give 60 to
  // 160. With slow:5, 5 s is 300 frames plus a small margin. With slow:30, the first load is given
  // up at 8 s (frame 480) and the second is still running when the gate opens at 10 s (frame 600),
  // hence two loads and no ad.
  const Case cases[] = {
      {"online", 18, 52, true, 1},          {"offline", 5, 30, false, 5},
      {"nofill", 5 * 12, 5 * 32, false, 5}, {"slow:5", 300, 303, true, 1},
      {"slow:30", 599, 601, false, 2},  // loads time out at 8 s; the 10 s timeout comes first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // The framework has already run SetUp once, so each case tears down first and then builds a
    // fresh network and manager. The last case is left standing for the framework's own TearDown.
    TearDown();
    SetUp();
    ASSERT_TRUE(net->ApplyMode(c.mode));
    ads->LoadData();
    EXPECT_TRUE(ads->gameObject->activeSelf());
    // The measurement starts at the first request, not at LoadData, so frames spent before it do
    // not count against the ranges.
    int requestedAt = StepUntil([&] { return net->loadCount(AdFormat::AppOpen) > 0; });
    ASSERT_GE(requestedAt, 0);
    EXPECT_FALSE(ads->isLoadDone);
    // 1200 frames are 20 s, twice the gate's timeout. If the gate stayed shut the result would be
    // -1, which the lower bound rejects.
    int frames = StepUntil([&] { return ads->isLoadDone; }, 1200);
    EXPECT_GE(frames, c.minFrames);
    EXPECT_LE(frames, c.maxFrames);
    EXPECT_FALSE(ads->isFirts.load());
    EXPECT_EQ(net->screen().showing, c.adShown);
    if (c.adShown) {
      EXPECT_EQ(net->screen().format, AdFormat::AppOpen);
      EXPECT_TRUE(Logged("AppOpenAd presented."));
    }
    EXPECT_EQ(net->loadCount(AdFormat::AppOpen), c.appOpenLoads);
  }
}

TEST_F(AdsManagerTest, StartUpConfiguresTheSdkAndRequestsEveryFormatOnce) {
  ads->LoadData();
  StepUntil([&] { return ads->isLoadDone; });
  EXPECT_EQ(net->initializeCount(), 1);
  EXPECT_TRUE(net->pauseWhileCovered());
  RequestConfiguration config = net->requestConfiguration();
  EXPECT_EQ(config.childDirected, ChildDirectedTreatment::Unspecified);
  EXPECT_EQ(config.testDeviceIds,
            (std::vector<std::string>{"SIMULATOR", AdsManager::kTestDeviceId}));
  EXPECT_EQ(net->lastRequest().keywords, std::vector<std::string>{AdsManager::kKeyword});
  // App-open loads are counted in the boot gate test. The rewarded interstitial is left out
  // because its production unit never fills and is tried several times.
  for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded}) {
    EXPECT_EQ(net->loadCount(f), 1) << AdFormatName(f);
  }
  EXPECT_EQ(net->lastUnitId(AdFormat::Rewarded), ads->ID_Reward_OFC);
}

TEST_F(AdsManagerTest, TestIdsReplaceTheFiveUnitIds) {
  // Must be set before LoadData, which swaps the ids within the call: they are compared below
  // without a frame in between. The interstitial request then shows that a swapped id really
  // reaches the network.
  ads->isTestID = true;
  ads->LoadData();
  EXPECT_EQ(ads->ID_Open_OFC, "ca-app-pub-3940256099942544/3419835294");
  EXPECT_EQ(ads->ID_Banner_OFC, "ca-app-pub-3940256099942544/6300978111");
  EXPECT_EQ(ads->ID_Inter_OFC, "ca-app-pub-3940256099942544/1033173712");
  EXPECT_EQ(ads->ID_Reward_OFC, "ca-app-pub-3940256099942544/5224354917");
  EXPECT_EQ(ads->ID_RI_OFC, "ca-app-pub-3940256099942544/5354046379");
  StepUntil([&] { return net->loadCount(AdFormat::Interstitial) > 0; });
  EXPECT_EQ(net->lastUnitId(AdFormat::Interstitial), "ca-app-pub-3940256099942544/1033173712");
}

TEST_F(AdsManagerTest, WithoutAnAdNetworkTheBootPassesAndRewardsFailCleanly) {
  // With both pointers cleared, LoadData opens the gate itself, before any frame runs. The reward
  // request then opens the panel and makes no call, while the after-ad request still makes its
  // call on the next frame, so the player is not held up.
  ads->network = nullptr;
  Services::ads = nullptr;
  ads->LoadData();
  EXPECT_TRUE(ads->isLoadDone);
  ads->ShowAd_GoldMenu();
  EXPECT_TRUE(failMenu->activeSelf());
  ads->ShowAd_Lose();
  Step();
  EXPECT_EQ(calls, std::vector<std::string>{"SceneContinues.AdsDone_ShowEG"});
}

TEST_F(AdsManagerTest, EarnedRewardIsDispatchedOnceOnTheNextFrameAndCloseStartsASeries) {
  BootOnlineAndSettle();
  ads->ShowAd_Continues();
  Step();
  ASSERT_TRUE(net->screen().showing);
  EXPECT_EQ(net->screen().format, AdFormat::Rewarded);
  Step(60);
  EXPECT_TRUE(calls.empty()) << "no reward before it is earned";
  // Two frames lie between the end of the ad and the call: the network hands the reward over at
  // the end of the first, and the manager passes it on in the second.
  ASSERT_TRUE(net->WatchToEnd());
  Step();  // the network delivers the reward at the end of this frame
  EXPECT_TRUE(calls.empty());
  Step();
  EXPECT_EQ(calls, std::vector<std::string>{"SceneContinues.AdsDone_Reward"});
  Step(30);
  EXPECT_EQ(calls.size(), 1u) << "the ad is still open; nothing more comes";
  // The count is taken while the ad is still open, so the one extra load can only come from
  // closing it. Two frames later that load is still running, which is why isRequesting_Reward is
  // true.
  int loads = net->loadCount(AdFormat::Rewarded);
  ASSERT_TRUE(net->CloseAd());
  Step(2);
  EXPECT_EQ(net->loadCount(AdFormat::Rewarded), loads + 1);
  EXPECT_TRUE(ads->isRequesting_Reward.load());
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(AdsManagerTest, ClosingARewardedAdEarlyPaysNothing) {
  BootOnlineAndSettle();
  ads->ShowAd_GoldFinish();
  // After two seconds the ad has been seen but not watched to its end, so closing it earns
  // nothing. It is not a failure either, so the panel stays hidden.
  Step(120);
  ASSERT_TRUE(net->CloseAd());
  Step(60);
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(failMenu->activeSelf());
}

// Each request stores its code (and card), and the call reaches the matching screen on the
// next frame, never inside the request.
TEST_F(AdsManagerTest, RewardAndAfterAdCodesRouteToTheirScreens) {
  // With this switch on, requests are granted without an ad, so the routing can be checked without
  // loading anything.
  ads->isCoding = true;
  GameObject* cardObj = engine->CreateObject("Card");
  InfoLevel* card = cardObj->AddComponent<InfoLevel>();
  WireSongCard(*card);
  GameObject* cardEGObj = engine->CreateObject("CardEG");
  InfoLevel* cardEG = cardEGObj->AddComponent<InfoLevel>();
  WireSongCard(*cardEG);
  struct Case {
    std::function<void()> request;
    const char* call;
  };
  // The cards are checked as stored, then taken away again: the unlock itself needs a whole
  // scene, and the routing is what is under test here.
  const Case cases[] = {
      {[&] {
         ads->ShowAd_Level(card);
         EXPECT_EQ(ads->infoLV, card);
         ads->infoLV = nullptr;
       },
       "InfoLevel.AdsDone_Unlock"},
      {[&] {
         ads->ShowAd_Level_EG(cardEG);
         EXPECT_EQ(ads->infoLV_EG, cardEG);
         ads->infoLV_EG = nullptr;
       },
       "InfoLevel.AdsDone_Unlock_EG"},
      {[&] { ads->ShowAd_GoldMenu(); }, "GoldReward.ShowReward"},
      {[&] { ads->ShowAd_Continues(); }, "SceneContinues.AdsDone_Reward"},
      {[&] { ads->ShowAd_GoldFinish(); }, "SceneFinish.AdsDone_Reward"},
      {[&] { ads->ShowAd_Lose(); }, "SceneContinues.AdsDone_ShowEG"},
      {[&] { ads->ShowAd_Finish(); }, "SceneFinish.AdsDone_ShowEG"},
  };
  // LoadData is not called here, so the object is activated by hand; the manager needs frames to
  // pass its stored codes on.
  ads->gameObject->SetActive(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    calls.clear();
    c.request();
    EXPECT_TRUE(calls.empty());
    Step();
    EXPECT_EQ(calls, std::vector<std::string>{c.call});
    Step(3);
    EXPECT_EQ(calls.size(), 1u);
  }
  EXPECT_FALSE(failMenu->activeSelf());

  // Codes outside the tables call nothing.
  calls.clear();
  // The codes are set directly because the ShowAd methods used above store only codes that have a
  // screen.
  ads->idReward = 9;
  ads->Show_Reward();
  ads->idInter = 7;
  ads->Show_Inter();
  Step(3);
  EXPECT_TRUE(calls.empty());
}

TEST_F(AdsManagerTest, RewardIsHandledBeforeTheInterstitialStepOfTheSameFrame) {
  ads->isCoding = true;
  ads->gameObject->SetActive(true);
  // Both requests are pending in the same frame. The first frame handles the reward alone, and the
  // interstitial's call is kept for the second frame, not lost.
  ads->ShowAd_Continues();
  ads->ShowAd_Lose();
  Step();
  EXPECT_EQ(calls, std::vector<std::string>{"SceneContinues.AdsDone_Reward"});
  Step();
  EXPECT_EQ(calls, (std::vector<std::string>{"SceneContinues.AdsDone_Reward",
                                             "SceneContinues.AdsDone_ShowEG"}));
}

TEST_F(AdsManagerTest, NoRewardedAdReadyShowsThePanelAndStartsOneSeries) {
  net->SetBehaviour(AdFormat::Rewarded, {Fill::NoFill, -1.0});
  ads->LoadData();
  StepUntil([&] { return ads->isLoadDone; });
  net->CloseAd();
  ASSERT_GE(StepUntil([&] {
              return net->loadCount(AdFormat::Rewarded) == 5 && !ads->isRequesting_Reward;
            }),
            0);
  // Another second of frames shows that the manager does not start a sixth attempt by itself; a
  // new series needs a new request.
  Step(60);
  EXPECT_EQ(net->loadCount(AdFormat::Rewarded), 5) << "a series makes at most 5 attempts";

  calls.clear();
  // The panel opens and attempt six (5 + 1) starts inside the call, with no frame in between. The
  // second request below finds that series running and adds no load, so the total ends at 10, two
  // full series of five.
  ads->ShowAd_GoldMenu();
  EXPECT_TRUE(failMenu->activeSelf());
  EXPECT_FALSE(failEG->activeSelf());
  EXPECT_TRUE(ads->isRequesting_Reward.load());
  EXPECT_EQ(net->loadCount(AdFormat::Rewarded), 6);

  ads->ButtonX_FailMenu();
  EXPECT_FALSE(failMenu->activeSelf());
  ads->ShowAd_Continues();  // during the running series: only the panel
  EXPECT_TRUE(failMenu->activeSelf());
  EXPECT_EQ(net->loadCount(AdFormat::Rewarded), 6);

  ASSERT_GE(StepUntil([&] { return !ads->isRequesting_Reward; }), 0);
  EXPECT_EQ(net->loadCount(AdFormat::Rewarded), 10);
  EXPECT_EQ(ads->countLoad_Reward.load(), 0);
  EXPECT_TRUE(calls.empty()) << "no reward without an ad";
}

TEST_F(AdsManagerTest, LateFillAfterAFailedSeriesServesTheNextRequest) {
  net->SetBehaviour(AdFormat::Rewarded, {Fill::NoFill, -1.0});
  ads->LoadData();
  StepUntil([&] { return ads->isLoadDone; });
  net->CloseAd();
  StepUntil([&] { return net->loadCount(AdFormat::Rewarded) == 5 && !ads->isRequesting_Reward; });
  // The fill is switched on only after the first series has ended, so the ad can come only from
  // the series that the next request starts.
  net->SetBehaviour(AdFormat::Rewarded, {Fill::Fill, -1.0});
  ads->ShowAd_GoldMenu();  // panel, and a series that now fills
  EXPECT_TRUE(failMenu->activeSelf());
  ads->ButtonX_FailMenu();
  ASSERT_GE(StepUntil([&] { return RewardedReady(); }), 0);
  calls.clear();
  ads->ShowAd_GoldMenu();
  EXPECT_FALSE(failMenu->activeSelf());
  Step();
  ASSERT_TRUE(net->WatchToEnd());
  // One frame for the network to deliver the reward and one for the manager to pass it on.
  Step(2);
  EXPECT_EQ(calls, std::vector<std::string>{"GoldReward.ShowReward"});
}

TEST_F(AdsManagerTest, RewardedAdThatFailsToShowGivesThePanelAndANewSeries) {
  BootOnlineAndSettle();
  int loads = net->loadCount(AdFormat::Rewarded);
  // Set after the boot, because the boot presents an app-open ad that would otherwise use up the
  // failure.
  net->FailNextShow();
  ads->ShowAd_Continues();
  EXPECT_FALSE(failMenu->activeSelf()) << "the failure comes from the network, later";
  Step(2);
  EXPECT_TRUE(failMenu->activeSelf());
  EXPECT_EQ(net->loadCount(AdFormat::Rewarded), loads + 1);
  Step(60);
  EXPECT_TRUE(calls.empty());
}

TEST_F(AdsManagerTest, InterstitialFallsThroughOnTheNextFrameWhenNoneIsLoaded) {
  net->SetBehaviour(AdFormat::Interstitial, {Fill::NoFill, -1.0});
  ads->LoadData();
  StepUntil([&] { return ads->isLoadDone; });
  net->CloseAd();
  ASSERT_GE(StepUntil([&] {
              return net->loadCount(AdFormat::Interstitial) == 5 && !ads->isRequesting_Inter;
            }),
            0);
  Step(30);
  EXPECT_EQ(net->loadCount(AdFormat::Interstitial), 5);
  calls.clear();
  ads->ShowAd_Lose();
  EXPECT_TRUE(calls.empty());
  // The flag is cleared by the request itself, even though no interstitial is loaded and nothing
  // will be shown.
  EXPECT_FALSE(ads->isActiveOpenAds.load());
  Step();
  EXPECT_EQ(calls, std::vector<std::string>{"SceneContinues.AdsDone_ShowEG"});
  EXPECT_EQ(net->loadCount(AdFormat::Interstitial), 6) << "a new series after the step";
  EXPECT_FALSE(net->screen().showing);
  ASSERT_GE(StepUntil([&] { return !ads->isRequesting_Inter; }), 0);
  EXPECT_EQ(net->loadCount(AdFormat::Interstitial), 10);
}

TEST_F(AdsManagerTest, ShownInterstitialCallsBackAfterItIsClosed) {
  BootOnlineAndSettle();
  int loads = net->loadCount(AdFormat::Interstitial);
  // The screen call waits for as long as the ad is open, here 120 frames, and arrives within two
  // frames of closing, together with the load of the next interstitial.
  ads->ShowAd_Finish();
  Step(120);
  ASSERT_TRUE(net->screen().showing);
  EXPECT_EQ(net->screen().format, AdFormat::Interstitial);
  EXPECT_TRUE(calls.empty());
  ASSERT_TRUE(net->CloseAd());
  Step(2);
  EXPECT_EQ(calls, std::vector<std::string>{"SceneFinish.AdsDone_ShowEG"});
  EXPECT_EQ(net->loadCount(AdFormat::Interstitial), loads + 1);
}

TEST_F(AdsManagerTest, InterstitialThatFailsToShowStillMovesTheScreenOn) {
  BootOnlineAndSettle();
  // A failed show must still lead to the after-ad call; without it the screen that asked would
  // wait for an ad that never closes.
  net->FailNextShow();
  ads->ShowAd_Lose();
  Step(2);
  EXPECT_EQ(calls, std::vector<std::string>{"SceneContinues.AdsDone_ShowEG"});
}

TEST_F(AdsManagerTest, BannerLoadsHiddenAndShowsWithoutReloading) {
  BootOnlineAndSettle();
  EXPECT_FALSE(net->screen().bannerVisible);
  // Showing and hiding act at once on the banner loaded during the boot, so no frame is stepped
  // before the checks and the load count stays at 1.
  ads->Show_Banner();
  EXPECT_TRUE(net->screen().bannerVisible);
  ads->Hide_Banner();
  EXPECT_FALSE(net->screen().bannerVisible);
  ads->Show_Banner();
  Step(10);
  EXPECT_TRUE(net->screen().bannerVisible);
  EXPECT_EQ(net->loadCount(AdFormat::Banner), 1);
}

TEST_F(AdsManagerTest, BannerIsNotRequestedAgainAfterAFailedSeries) {
  net->SetBehaviour(AdFormat::Banner, {Fill::Offline, -1.0});
  ads->LoadData();
  StepUntil([&] { return ads->isLoadDone; });
  ASSERT_GE(
      StepUntil([&] { return net->loadCount(AdFormat::Banner) == 5 && !ads->isRequesting_Banner; }),
      0);
  // The network would fill now, so a banner appearing would mean that Show_Banner had started a
  // series. Unlike the rewarded and interstitial requests, it does not.
  net->SetBehaviour(AdFormat::Banner, {Fill::Fill, -1.0});
  ads->Show_Banner();
  Step(120);
  EXPECT_EQ(net->loadCount(AdFormat::Banner), 5);
  EXPECT_FALSE(net->screen().bannerVisible);
}

// Coming back from one of the game's own full-screen ads shows no app-open ad; the next return
// does. With isAcceptAdOpen cleared, no return does.
TEST_F(AdsManagerTest, ReturningToTheAppShowsTheAppOpenAdOnlyWhenArmed) {
  BootOnlineAndSettle();
  ASSERT_TRUE(Logged("AppOpenAd dismissed."));
  ads->ShowAd_Continues();
  Step();
  net->WatchToEnd();
  Step(2);
  net->CloseAd();
  Step(2);
  ASSERT_GE(StepUntil([&] { return RewardedReady(); }), 0);

  // Showing the rewarded ad disarmed the app-open ad. The first return only sets isActiveOpenAds
  // again, and the second, queued below, presents the ad.
  Input::QueueFocus(false);
  Input::QueueFocus(true);
  Step(3);
  EXPECT_FALSE(net->screen().showing) << "back from the rewarded ad: no app-open ad";
  EXPECT_TRUE(ads->isActiveOpenAds.load());
  Input::QueueFocus(true);
  Step(3);
  ASSERT_TRUE(net->screen().showing);
  EXPECT_EQ(net->screen().format, AdFormat::AppOpen);
  EXPECT_TRUE(ads->isShowingAppOpenAd.load());
  net->CloseAd();
  Step(2);
  EXPECT_FALSE(ads->isShowingAppOpenAd.load());

  // Waiting until an ad is held makes sure that the switch, and not a missing ad, keeps the screen
  // empty.
  ASSERT_GE(StepUntil([&] { return AppOpenStored(); }), 0);
  AdsManager::isAcceptAdOpen = false;
  // One return would prove little, since it might only arm the flag again; with three, at least
  // one would show an ad if the switch were ignored.
  for (int i = 0; i < 3; ++i) {
    Input::QueueFocus(true);
    Step(3);
    EXPECT_FALSE(net->screen().showing);
  }
}

TEST_F(AdsManagerTest, AppOpenAdThatFailsToPresentIsLoggedAndRequestedAgain) {
  // Set before LoadData so that it hits the first app-open ad of the boot.
  net->FailNextShow();
  ads->LoadData();
  int loadsBefore = 0;
  ASSERT_GE(
      StepUntil([&] { return CountLogsStartingWith("AppOpenAd present failed, error: ") == 1; }),
      0);
  // A failed presentation does not open the gate. By the time it is logged the next ad has been
  // requested, so at least two loads are counted, and the gate opens when that ad is presented.
  EXPECT_FALSE(ads->isLoadDone) << "the gate waits for a later presentation";
  loadsBefore = net->loadCount(AdFormat::AppOpen);
  EXPECT_GE(loadsBefore, 2);
  ASSERT_GE(StepUntil([&] { return ads->isLoadDone; }), 0);
  EXPECT_TRUE(net->screen().showing) << "the next app-open ad was shown at once";
}

TEST_F(AdsManagerTest, DevelopmentSwitchShowsNothingAndGrantsAtOnce) {
  ads->isCoding = true;
  ads->LoadData();
  // The switch affects showing, not loading: the app-open ad is still loaded and opens the gate,
  // but is never put on screen.
  ASSERT_GE(StepUntil([&] { return ads->isLoadDone; }), 0);
  EXPECT_FALSE(net->screen().showing) << "the app-open ad only opened the gate";
  ASSERT_GE(StepUntil([&] { return !ads->isRequesting_Banner && !ads->isRequesting_Reward; }), 0);
  EXPECT_GE(net->loadCount(AdFormat::Rewarded), 1) << "loading still happens";
  ads->Show_Banner();
  Step(5);
  EXPECT_FALSE(net->screen().bannerVisible);
  ads->ShowAd_GoldMenu();
  Step();
  EXPECT_EQ(calls, std::vector<std::string>{"GoldReward.ShowReward"});
  EXPECT_FALSE(net->screen().showing);
  Input::QueueFocus(true);
  Step(3);
  EXPECT_FALSE(net->screen().showing);
  int interLoads = net->loadCount(AdFormat::Interstitial);
  ads->ShowAd_Lose();
  Step(3);
  EXPECT_EQ(net->loadCount(AdFormat::Interstitial), interLoads) << "no new series in development";
}

TEST_F(AdsManagerTest, RewardedInterstitialLogsItsWayAndReloadsAfterItsReward) {
  ads->isTestID = true;  // production has no rewarded-interstitial unit
  BootOnlineAndSettle();
  // The boot helper does not wait for this format. The line is found even if it was logged during
  // the boot, because log lines stay queued until they are drained.
  ASSERT_GE(StepUntil([&] { return Logged("RewardedInterstitialAd loaded"); }), 0);
  int loads = net->loadCount(AdFormat::RewardedInterstitial);
  ads->Show_RewardInter();
  Step(2);  // presented at the end of the first frame, logged on the main loop in the next
  ASSERT_TRUE(net->screen().showing);
  EXPECT_EQ(net->screen().format, AdFormat::RewardedInterstitial);
  EXPECT_TRUE(Logged("Rewarded Interstitial presented."));
  net->WatchToEnd();
  // The new load is counted while the ad is still open: this format reloads on its reward, whereas
  // the rewarded ad reloads when it is closed.
  Step(3);
  EXPECT_TRUE(Logged("User Rewarded: 10"));
  EXPECT_EQ(net->loadCount(AdFormat::RewardedInterstitial), loads + 1);
  net->CloseAd();
  Step(2);
  EXPECT_TRUE(Logged("Rewarded Interstitial dismissed."));
  EXPECT_TRUE(calls.empty()) << "no game reward for this format";
}

TEST_F(AdsManagerTest, EmptyRewardedInterstitialUnitFailsFiveTimesAndStops) {
  ads->LoadData();
  StepUntil([&] { return ads->isLoadDone; });
  // Test ids are off here, so this format fails although the network fills the others. Five
  // failure lines against five loads show that each attempt is logged once.
  ASSERT_GE(StepUntil([&] {
              return net->loadCount(AdFormat::RewardedInterstitial) == 5 &&
                     !ads->isRequesting_RewardInter;
            }),
            0);
  Step(60);
  EXPECT_EQ(CountLogsStartingWith("RewardedInterstitialAd load failed, error: "), 5);
  EXPECT_EQ(net->loadCount(AdFormat::RewardedInterstitial), 5);
}

TEST_F(AdsManagerTest, FailurePanelCloseButtonsHideTheirOwnPanel) {
  // Both panels are open, so a button that closed the wrong one, or both, would be noticed.
  failMenu->SetActive(true);
  failEG->SetActive(true);
  ads->ButtonX_FailEG();
  EXPECT_TRUE(failMenu->activeSelf());
  EXPECT_FALSE(failEG->activeSelf());
  ads->ButtonX_FailMenu();
  EXPECT_FALSE(failMenu->activeSelf());
}

// Dropping the whole scene while loads, shows and main-loop actions are in flight is safe. There
// is nothing to compare: what this checks is that nothing is used after it is gone, which the
// sanitizer build of the suite (.ci/run) reports; the plain build only sees it when it crashes.
TEST_F(AdsManagerTest, TearingDownWhileTheNetworkIsBusyIsSafe) {
  // Round n stops after 4n frames, from 0 to 56, so the teardown falls at different points before,
  // during and after the first loads. Rounds 0, 3, 6, 9 and 12 also ask for a rewarded ad just
  // before the next round destroys everything; the framework's TearDown ends the last round.
  for (int round = 0; round < 15; ++round) {
    TearDown();
    SetUp();
    ads->LoadData();
    Step(round * 4);
    if (round % 3 == 0) ads->ShowAd_Continues();
  }
}
