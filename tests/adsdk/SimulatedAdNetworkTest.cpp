// The simulated ad network: load outcomes and their timing on the frame clock, delivery on the
// network's own thread, rewards only when earned, one full-screen ad at a time, the on-screen
// ad covering the game, and the automation's `ads` command.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/adsdk/AdsCommand.h"
#include "platform/adsdk/SimulatedAdNetwork.h"
#include "platform/adsdk/SimulatedAdScreen.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/RectLayout.h"
#include "platform/widgets/UiSystem.h"

using namespace vt;

namespace {

// One 60 Hz frame in seconds. Expected times below are counted in these, so a 2 s delay is 120
// frames.
constexpr double kFrame = 1.0 / 60.0;
using Fill = SimulatedAdNetwork::Fill;
using Behaviour = SimulatedAdNetwork::Behaviour;

// What a load reported, and in which frame (counted from the request).
struct LoadResult {
  // Doubles as the "answered" flag: -1 until the callback has run. The callback writes it on the
  // network's thread while the test thread polls it, hence the atomics.
  std::atomic<int> frame{-1};
  std::atomic<bool> ok{false};
  std::atomic<int> code{-1};
  std::atomic<bool> offMain{false};
  // Guards only `message`, since a string cannot be atomic like the other fields.
  std::mutex m;
  std::string message;
};

// Advances frame by frame until `done` holds or `maxFrames` passed; returns the frames used.
template <class Pred>
int AdvanceUntil(SimulatedAdNetwork& net, Pred done, int maxFrames = 2000) {
  // The condition is tested before each advance, so one that already holds costs no frame and
  // returns 0.
  for (int f = 0; f < maxFrames; ++f) {
    if (done()) return f;
    net.Advance(kFrame);
  }
  // The last Advance may have been the one that made it true, so it is tested once more; -1 means
  // it never held. The tests below drop the result and check the state they waited for instead.
  return done() ? maxFrames : -1;
}

// Loads one ad of `format` and waits for its answer.
void LoadOnce(SimulatedAdNetwork& net, AdFormat format, LoadResult& r,
              std::shared_ptr<void>* keep = nullptr) {
  std::shared_ptr<void> held;  // an ad dropped by its owner gets no events
  // Without a caller's holder the ad lives in the local one, just long enough to be answered, and
  // is released when this function returns. With one, a banner, interstitial or rewarded ad stays
  // alive for the caller.
  if (!keep) keep = &held;
  const std::thread::id mainId = std::this_thread::get_id();
  int frame = 0;
  // Shared by the callbacks of all formats. It captures `r` and the running frame counter by
  // reference, so it reads the frame current at the moment of the answer.
  auto record = [&r, &frame, mainId](bool ok, const AdError* e) {
    r.offMain = std::this_thread::get_id() != mainId;
    r.ok = ok;
    // The error is null on success, which leaves `code` at -1 and `message` empty.
    if (e) {
      r.code = e->code;
      std::lock_guard<std::mutex> lk(r.m);
      r.message = e->Message();
    }
    // Stored last on purpose: the loop that advances the frames stops as soon as this is no longer
    // -1, and by then the outcome, code, message and thread flag must be in place.
    r.frame = frame;
  };
  AdRequest req;
  switch (format) {
    case AdFormat::Banner: {
      auto b = net.CreateBanner("unit/banner", AdSize::SmartBanner, AdPosition::Bottom);
      b->OnBannerAdLoaded = [record] { record(true, nullptr); };
      b->OnBannerAdLoadFailed = [record](const AdError& e) { record(false, &e); };
      b->LoadAd(req);
      if (keep) *keep = b;
      break;
    }
    case AdFormat::Interstitial: {
      auto a = net.CreateInterstitial("unit/inter");
      a->OnAdLoaded = [record] { record(true, nullptr); };
      a->OnAdFailedToLoad = [record](const AdError& e) { record(false, &e); };
      a->LoadAd(req);
      if (keep) *keep = a;
      break;
    }
    case AdFormat::Rewarded: {
      auto a = net.CreateRewarded("unit/reward");
      a->OnAdLoaded = [record] { record(true, nullptr); };
      a->OnAdFailedToLoad = [record](const AdError& e) { record(false, &e); };
      a->LoadAd(req);
      if (keep) *keep = a;
      break;
    }
    case AdFormat::AppOpen:
      // This format has no object to create first: the load hands over the ad in its callback.
      // `keep` is not filled here, and the ad is let go when the callback returns.
      net.LoadAppOpenAd(
          "unit/open", ScreenOrientation::Portrait, req,
          [record](std::shared_ptr<AppOpenAd> ad, const AdError* e) { record(ad != nullptr, e); });
      break;
    case AdFormat::RewardedInterstitial:
      net.LoadRewardedInterstitialAd(
          "unit/ri", req, [record](std::shared_ptr<RewardedInterstitialAd> ad, const AdError* e) {
            record(ad != nullptr, e);
          });
      break;
  }
  // `frame` is still 0 here, so a callback run inside the load call would have stored 0 instead of
  // leaving -1.
  EXPECT_EQ(r.frame.load(), -1) << "answered inside the call";
  // The counter is raised before each Advance, so an answer during the first Advance reads 1. The
  // limit of 2000 frames is about 33 s, well past the longest wait in the outcome table; if it is
  // hit, `r.frame` stays -1 and the callers' checks fail.
  for (frame = 1; frame <= 2000 && r.frame.load() < 0; ++frame) net.Advance(kFrame);
}

// One expected outcome. `code` is compared only when `ok` is false, and both frame bounds are
// inclusive.
struct OutcomeCase {
  const char* name;
  Behaviour behaviour;
  bool ok;
  int code;
  int minFrame, maxFrame;  // frames from request to answer
};

}  // namespace

// Every format answers every outcome, on the network's thread, after its latency.
TEST(SimulatedAdNetwork, LoadOutcomesPerFormatAndTheirTiming) {
  // A delay of -1 leaves the latency to the network, which varies it, so those rows allow a range.
  // Fixed delays are exact apart from one spare frame for rounding in the summed frame times: 2.0
  // s is 120 or 121 frames. With a 20 s delay the answer is a network error after 480 frames,
  // which is 8 s, because the timeout comes first.
  const OutcomeCase cases[] = {
      {"fill", {Fill::Fill, -1.0}, true, -1, 18, 49},
      {"nofill", {Fill::NoFill, -1.0}, false, kAdErrorNoFill, 12, 31},
      {"offline", {Fill::Offline, -1.0}, false, kAdErrorNetwork, 3, 4},
      {"slow 2 s", {Fill::Fill, 2.0}, true, -1, 120, 121},
      {"slower than the timeout", {Fill::Fill, 20.0}, false, kAdErrorNetwork, 480, 481},
  };
  for (const OutcomeCase& c : cases) {
    for (int f = 0; f < kAdFormatCount; ++f) {
      // The cast relies on the formats being numbered from 0 to kAdFormatCount - 1 without gaps.
      AdFormat format = static_cast<AdFormat>(f);
      SCOPED_TRACE(std::string(c.name) + " / " + AdFormatName(format));
      // A fresh network for each combination lets the load count start at zero, and the fixed seed
      // makes the varied latencies the same on every run.
      SimulatedAdNetwork net(7);
      net.SetBehaviour(c.behaviour);
      LoadResult r;
      std::shared_ptr<void> keep;
      LoadOnce(net, format, r, &keep);
      EXPECT_EQ(r.ok.load(), c.ok);
      EXPECT_TRUE(r.offMain.load());
      EXPECT_GE(r.frame.load(), c.minFrame);
      EXPECT_LE(r.frame.load(), c.maxFrame);
      if (!c.ok) {
        EXPECT_EQ(r.code.load(), c.code);
        std::lock_guard<std::mutex> lk(r.m);
        EXPECT_FALSE(r.message.empty());
      }
      EXPECT_EQ(net.loadCount(format), 1);
    }
  }
}

TEST(SimulatedAdNetwork, OneFormatCanBeSetApartFromTheOthers) {
  SimulatedAdNetwork net;
  // This overload changes a single format; the interstitial loaded below must still fill by
  // default.
  net.SetBehaviour(AdFormat::Rewarded, {Fill::NoFill, -1.0});
  LoadResult reward, inter;
  LoadOnce(net, AdFormat::Rewarded, reward);
  LoadOnce(net, AdFormat::Interstitial, inter);
  EXPECT_FALSE(reward.ok.load());
  EXPECT_TRUE(inter.ok.load());
}

TEST(SimulatedAdNetwork, SameSeedGivesTheSameFramesDifferentSeedsJitter) {
  // Each call builds its own network, so the sequence starts from the seed again. Six loads are
  // compared as a whole, because two different seeds could easily agree on the frame of a single
  // load.
  auto frames = [](std::uint32_t seed) {
    SimulatedAdNetwork net(seed);
    std::vector<int> out;
    for (int i = 0; i < 6; ++i) {
      LoadResult r;
      LoadOnce(net, AdFormat::Interstitial, r);
      out.push_back(r.frame.load());
    }
    return out;
  };
  EXPECT_EQ(frames(3), frames(3));
  EXPECT_NE(frames(3), frames(4));
}

TEST(SimulatedAdNetwork, EmptyUnitIdFailsTheLoad) {
  SimulatedAdNetwork net;
  std::atomic<int> code{-1};
  net.LoadRewardedInterstitialAd("", AdRequest{},
                                 [&](std::shared_ptr<RewardedInterstitialAd> ad, const AdError* e) {
                                   EXPECT_EQ(ad, nullptr);
                                   // -1 means no answer yet. An answer without an error is stored
                                   // as -2, so the wait below ends at once and the comparison
                                   // fails, instead of running to the frame limit.
                                   code = e ? e->code : -2;
                                 });
  AdvanceUntil(net, [&] { return code.load() != -1; });
  EXPECT_EQ(code.load(), kAdErrorInternal);
}

TEST(SimulatedAdNetwork, InitialisationCompletesExactlyOnceAlsoOffline) {
  SimulatedAdNetwork net;
  ASSERT_TRUE(net.ApplyMode("offline"));
  std::atomic<int> calls{0};
  net.Initialize([&] { ++calls; });
  // Initialize must return before its callback has run, even though nothing has to be fetched when
  // offline.
  EXPECT_EQ(calls.load(), 0);
  // Runs all 120 frames (2 s) rather than stopping at the first call, so that a second completion
  // would be counted too.
  for (int i = 0; i < 120; ++i) net.Advance(kFrame);
  EXPECT_EQ(calls.load(), 1);
  EXPECT_EQ(net.initializeCount(), 1);
}

// A rewarded ad pays only when its countdown has run out, before or without the close.
TEST(SimulatedAdNetwork, RewardOnlyWhenTheCountdownRanOut) {
  struct Case {
    const char* name;
    double watchSeconds;  // seconds of frames before the player closes
    bool earned;
  };
  // The last two cases lie one frame on either side of the countdown's end, which pins the moment
  // the reward becomes due.
  const Case cases[] = {
      {"closed at once", 0.0, false},
      {"closed a frame early", SimulatedAdNetwork::kRewardedSeconds - kFrame, false},
      {"watched to the end", SimulatedAdNetwork::kRewardedSeconds + kFrame, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimulatedAdNetwork net;
    auto ad = net.CreateRewarded("unit/reward");
    std::atomic<int> loaded{0}, rewards{0}, closed{0};
    std::atomic<bool> rewardBeforeClose{false};
    ad->OnAdLoaded = [&] { ++loaded; };
    ad->OnUserEarnedReward = [&](const AdReward& r) {
      EXPECT_GT(r.amount, 0.0);
      // Evaluated at the moment of the reward: true only if no close event has been delivered by
      // then.
      rewardBeforeClose = closed.load() == 0;
      ++rewards;
    };
    ad->OnAdClosed = [&] { ++closed; };
    ad->LoadAd(AdRequest{});
    AdvanceUntil(net, [&] { return loaded.load() == 1; });
    ASSERT_TRUE(ad->IsLoaded());
    ad->Show();
    // Show takes effect at once on the caller's side: the load is used up and the screen state is
    // set before any Advance. A rewarded ad can be closed from the start, which is what makes
    // leaving without a reward possible.
    EXPECT_FALSE(ad->IsLoaded());
    EXPECT_TRUE(net.screen().showing);
    EXPECT_TRUE(net.screen().closable);
    // Adding 0.5 rounds to the nearest whole frame. The quotient can land a hair below a whole
    // number, and plain truncation would then drop a frame and shift the cases around the
    // countdown's end.
    int frames = static_cast<int>(c.watchSeconds / kFrame + 0.5);
    for (int i = 0; i < frames; ++i) net.Advance(kFrame);
    // Closing clears the screen immediately but only queues the event, which arrives with the next
    // Advance.
    ASSERT_TRUE(net.CloseAd());
    EXPECT_FALSE(net.screen().showing);
    EXPECT_EQ(closed.load(), 0) << "the closed event comes from the network's thread, later";
    net.Advance(kFrame);
    EXPECT_EQ(closed.load(), 1);
    EXPECT_EQ(rewards.load(), c.earned ? 1 : 0);
    if (c.earned) {
      EXPECT_TRUE(rewardBeforeClose.load());
    }
    // Another second of frames shows that no reward arrives after the close and that neither event
    // is repeated.
    for (int i = 0; i < 60; ++i) net.Advance(kFrame);
    EXPECT_EQ(rewards.load(), c.earned ? 1 : 0);
    EXPECT_EQ(closed.load(), 1);
  }
}

TEST(SimulatedAdNetwork, WatchToEndPaysAtTheNextAdvanceAndOnlyOnce) {
  SimulatedAdNetwork net;
  std::string error;
  EXPECT_FALSE(net.WatchToEnd(&error));
  EXPECT_EQ(error, "no ad is on screen");
  auto ad = net.CreateRewarded("unit/reward");
  std::atomic<int> loaded{0}, rewards{0};
  ad->OnAdLoaded = [&] { ++loaded; };
  ad->OnUserEarnedReward = [&](const AdReward&) { ++rewards; };
  ad->LoadAd(AdRequest{});
  AdvanceUntil(net, [&] { return loaded.load() == 1; });
  ad->Show();
  net.Advance(kFrame);
  // This only brings the countdown to its end. The reward itself is still delivered by the next
  // Advance, so the count is 0 until then.
  ASSERT_TRUE(net.WatchToEnd());
  EXPECT_EQ(rewards.load(), 0);
  // Refused although the reward has not been delivered yet, so two calls within one frame cannot
  // pay twice.
  EXPECT_FALSE(net.WatchToEnd(&error));
  net.Advance(kFrame);
  EXPECT_EQ(rewards.load(), 1);
  EXPECT_TRUE(net.screen().rewardEarned);
}

TEST(SimulatedAdNetwork, InterstitialShowsOnceAndClosesOnlyThroughTheCloseButton) {
  SimulatedAdNetwork net;
  auto ad = net.CreateInterstitial("unit/inter");
  std::atomic<int> loaded{0}, closed{0}, failed{0};
  ad->OnAdLoaded = [&] { ++loaded; };
  ad->OnAdClosed = [&] { ++closed; };
  ad->OnAdFailedToShow = [&](const AdError& e) {
    EXPECT_EQ(e.code, kAdErrorNotReady);
    ++failed;
  };
  EXPECT_FALSE(ad->IsLoaded());
  ad->LoadAd(AdRequest{});
  AdvanceUntil(net, [&] { return loaded.load() == 1; });
  ad->Show();
  net.Advance(kFrame);
  // A copy taken at this moment; later changes are read through `net.screen()` again. Unlike a
  // rewarded ad, an interstitial cannot be closed in its first frames.
  auto s = net.screen();
  ASSERT_TRUE(s.showing);
  EXPECT_EQ(s.format, AdFormat::Interstitial);
  EXPECT_FALSE(s.rewarded);
  EXPECT_FALSE(s.closable);
  // 360 frames, or 6 s, is longer than the interstitial's countdown. Its end only unlocks the
  // close button and does not take the ad off the screen.
  for (int i = 0; i < 60 * 6; ++i) net.Advance(kFrame);
  EXPECT_TRUE(net.screen().closable);
  EXPECT_TRUE(net.screen().showing) << "an interstitial stays until it is closed";
  // The ad is itself still on screen here, yet the error is "not ready" and not "already showing":
  // a missing load is reported ahead of an occupied screen. The refused call does not add to the
  // show count checked at the end.
  ad->Show();  // used up
  net.Advance(kFrame);
  EXPECT_EQ(failed.load(), 1);
  net.CloseAd();
  net.Advance(kFrame);
  EXPECT_EQ(closed.load(), 1);
  EXPECT_EQ(net.showCount(AdFormat::Interstitial), 1);
}

TEST(SimulatedAdNetwork, OneFullScreenAdAtATimeAndFailNextShow) {
  SimulatedAdNetwork net;
  auto a = net.CreateInterstitial("unit/a");
  auto b = net.CreateRewarded("unit/b");
  auto c = net.CreateRewarded("unit/c");
  std::atomic<int> loaded{0};
  std::atomic<int> bFail{-1}, cFail{-1};
  // The assignments run from right to left, so all three ads get a copy of the same handler and
  // count into one counter.
  a->OnAdLoaded = b->OnAdLoaded = c->OnAdLoaded = [&] { ++loaded; };
  b->OnAdFailedToShow = [&](const AdError& e) { bFail = e.code; };
  c->OnAdFailedToShow = [&](const AdError& e) { cFail = e.code; };
  a->LoadAd(AdRequest{});
  b->LoadAd(AdRequest{});
  c->LoadAd(AdRequest{});
  AdvanceUntil(net, [&] { return loaded.load() == 3; });
  a->Show();
  // Refused because `a` holds the screen. The refusal is reported as an event at the next Advance,
  // not by the call.
  b->Show();
  net.Advance(kFrame);
  EXPECT_EQ(bFail.load(), kAdErrorAlreadyShowing);
  EXPECT_TRUE(b->IsLoaded()) << "an ad refused because another shows stays usable";
  net.CloseAd();
  // The screen is free again after CloseAd, so the failure of `c` can only come from this request.
  // It has to be made before the Show it is meant for.
  net.FailNextShow();
  c->Show();
  net.Advance(kFrame);
  EXPECT_EQ(cFail.load(), kAdErrorShowFailed);
  EXPECT_FALSE(net.screen().showing);
}

TEST(SimulatedAdNetwork, AppOpenEventsComeInOrderAndDestroyTakesItOffScreen) {
  SimulatedAdNetwork net;
  std::shared_ptr<AppOpenAd> ad;
  std::mutex m;
  std::vector<std::string> events;
  // The events are noted on the network's thread and read on the test's, so both sides take the
  // lock.
  auto note = [&](const char* e) {
    std::lock_guard<std::mutex> lk(m);
    events.push_back(e);
  };
  std::atomic<bool> got{false};
  net.LoadAppOpenAd("unit/open", ScreenOrientation::Portrait, AdRequest{},
                    [&](std::shared_ptr<AppOpenAd> a, const AdError*) {
                      // The ad is moved out before `got` is set. The test thread touches `ad` only
                      // after it has seen the flag, so the pointer needs no lock of its own.
                      ad = std::move(a);
                      got = true;
                    });
  AdvanceUntil(net, [&] { return got.load(); });
  ASSERT_TRUE(ad);
  // The ad exists only once the load has answered, so its handlers are attached here, between the
  // load and Show.
  ad->OnAdDidPresentFullScreenContent = [&] { note("presented"); };
  ad->OnAdDidRecordImpression = [&] { note("impression"); };
  ad->OnAdPaid = [&](const AdValue& v) {
    EXPECT_GT(v.valueMicros, 0);
    note("paid");
  };
  ad->OnAdDidDismissFullScreenContent = [&] { note("dismissed"); };
  ad->Show();
  net.Advance(kFrame);
  net.CloseAd();
  net.Advance(kFrame);
  {
    std::lock_guard<std::mutex> lk(m);
    EXPECT_EQ(events, (std::vector<std::string>{"presented", "impression", "paid", "dismissed"}));
  }

  // A second one, destroyed while on screen: off the screen, and silent.
  got = false;
  net.LoadAppOpenAd("unit/open", ScreenOrientation::Portrait, AdRequest{},
                    [&](std::shared_ptr<AppOpenAd> a, const AdError*) {
                      // Assigning the new ad releases the first one, which has already been
                      // dismissed.
                      ad = std::move(a);
                      got = true;
                    });
  AdvanceUntil(net, [&] { return got.load(); });
  std::atomic<int> dismissed{0};
  ad->OnAdDidDismissFullScreenContent = [&] { ++dismissed; };
  ad->Show();
  net.Advance(kFrame);
  ASSERT_TRUE(net.screen().showing);
  // Destroy clears the screen within the call. In contrast to CloseAd it queues no dismissed
  // event, as the count after the next Advance confirms.
  ad->Destroy();
  EXPECT_FALSE(net.screen().showing);
  net.Advance(kFrame);
  EXPECT_EQ(dismissed.load(), 0);
}

TEST(SimulatedAdNetwork, DestroyedOrDroppedAdsGetNoEvents) {
  SimulatedAdNetwork net;
  std::atomic<int> events{0};
  auto a = net.CreateInterstitial("unit/a");
  a->OnAdLoaded = [&] { ++events; };
  a->LoadAd(AdRequest{});
  // Destroyed while its load is still pending, before a single frame has passed.
  a->Destroy();
  auto b = net.CreateRewarded("unit/b");
  b->OnAdLoaded = [&] { ++events; };
  b->LoadAd(AdRequest{});
  // Drops the only owner with the load pending. The network must not keep the ad alive for the
  // sake of the answer.
  b.reset();
  for (int i = 0; i < 120; ++i) net.Advance(kFrame);
  EXPECT_EQ(events.load(), 0);
}

TEST(SimulatedAdNetwork, BannerStaysHiddenUntilShownAndShowDoesNotReload) {
  SimulatedAdNetwork net;
  auto banner = net.CreateBanner("unit/banner", AdSize::SmartBanner, AdPosition::Bottom);
  std::atomic<int> loaded{0};
  banner->OnBannerAdLoaded = [&] { ++loaded; };
  banner->LoadAd(AdRequest{});
  // Hidden before the load has answered, so the banner must stay off the screen when the ad
  // arrives. Show then displays what was loaded, and the load count stays at 1 through all the
  // showing and hiding.
  banner->Hide();
  AdvanceUntil(net, [&] { return loaded.load() == 1; });
  EXPECT_FALSE(net.screen().bannerVisible);
  banner->Show();
  EXPECT_TRUE(net.screen().bannerVisible);
  banner->Hide();
  EXPECT_FALSE(net.screen().bannerVisible);
  banner->Show();
  banner->Destroy();
  EXPECT_FALSE(net.screen().bannerVisible);
  EXPECT_EQ(net.loadCount(AdFormat::Banner), 1);
  EXPECT_EQ(loaded.load(), 1);
}

TEST(SimulatedAdNetwork, RecordsConfigurationAndRequests) {
  SimulatedAdNetwork net;
  RequestConfiguration config;
  config.testDeviceIds = {"SIMULATOR", "dev-1"};
  net.SetRequestConfiguration(config);
  net.SetAppPauseWhileCovered(true);
  AdRequest req;
  req.keywords = {"music"};
  // The ad is a temporary that is gone at the end of this statement. The request and unit id must
  // therefore be recorded by LoadAd itself, not when the answer is due.
  net.CreateInterstitial("unit/x")->LoadAd(req);
  EXPECT_TRUE(net.pauseWhileCovered());
  EXPECT_EQ(net.requestConfiguration().testDeviceIds, config.testDeviceIds);
  EXPECT_EQ(net.lastRequest().keywords, req.keywords);
  EXPECT_EQ(net.lastUnitId(AdFormat::Interstitial), "unit/x");
}

// Main-loop actions run on the main thread in a later engine frame; without an engine, at the
// start of the next Advance.
TEST(SimulatedAdNetwork, RunOnMainLoopFromTheNetworkThread) {
  const std::thread::id mainId = std::this_thread::get_id();
  {
    SimulatedAdNetwork net;
    std::atomic<int> ran{0};
    std::atomic<bool> onMain{false};
    // The callback runs on the network's thread and posts from there; the inner action must come
    // back to the thread that calls Advance.
    net.Initialize([&] {
      net.RunOnMainLoop([&] {
        onMain = std::this_thread::get_id() == mainId;
        ++ran;
      });
    });
    AdvanceUntil(net, [&] { return ran.load() == 1; });
    EXPECT_TRUE(onMain.load());
  }
  {
    Engine engine;
    SimulatedAdNetwork net;
    // Once attached, the network is driven by the engine's frames: the loop below only steps the
    // engine and does not call Advance.
    net.Attach(engine);
    std::atomic<int> ran{0};
    std::atomic<std::int64_t> postedIn{-1}, ranIn{-1};
    std::atomic<bool> onMain{false};
    net.Initialize([&] {
      postedIn = Time::frameCount;
      net.RunOnMainLoop([&] {
        onMain = std::this_thread::get_id() == mainId;
        ranIn = Time::frameCount;
        ++ran;
      });
    });
    for (int i = 0; i < 60 && ran.load() == 0; ++i) engine.Step(Engine::kHeadlessStep);
    ASSERT_EQ(ran.load(), 1);
    EXPECT_TRUE(onMain.load());
    // An action posted during frame N runs in frame N + 1, neither in the same frame nor any
    // later.
    EXPECT_EQ(ranIn.load(), postedIn.load() + 1);
  }
}

// The engine may go before the network (the app drops its engine first): the network hears of it,
// leaves the frame and runs main-loop actions at its own Advance again, never posting to the
// engine that is gone. A network that goes first takes its hook out of the engine's frame.
TEST(SimulatedAdNetwork, EitherTheEngineOrTheNetworkMayGoFirst) {
  SimulatedAdNetwork net;
  {
    Engine engine;
    // The engine is destroyed at the end of this scope with the network still attached. From then
    // on the network is advanced by hand.
    net.Attach(engine);
    engine.Step(Engine::kHeadlessStep);
  }
  std::atomic<int> ran{0};
  net.Initialize([&] { net.RunOnMainLoop([&] { ++ran; }); });
  AdvanceUntil(net, [&] { return ran.load() == 1; });
  EXPECT_EQ(ran.load(), 1);

  Engine engine;
  {
    SimulatedAdNetwork shortLived;
    shortLived.Attach(engine);
    // An attached network sits in the engine under this slot, and its destructor must empty the
    // slot again.
    EXPECT_NE(engine.Find<EngineSystem>(Slot::AdNetwork), nullptr);
  }
  EXPECT_EQ(engine.Find<EngineSystem>(Slot::AdNetwork), nullptr);
  // This step would call into the destroyed network if its hook were still part of the frame.
  engine.Step(Engine::kHeadlessStep);
}

// WaitIdle returns only after a running callback has finished, and may be called from one.
TEST(SimulatedAdNetwork, WaitIdleWaitsForARunningCallback) {
  SimulatedAdNetwork net;
  std::atomic<bool> inside{false}, release{false}, finished{false};
  net.Initialize([&] {
    net.WaitIdle();  // from the callback itself: no deadlock
    inside = true;
    while (!release.load()) std::this_thread::yield();
    finished = true;
  });
  // Frames are advanced on a second thread, so that this one is free to call WaitIdle while the
  // callback is held. It stops as soon as the network's clock has reached the moment the
  // initialisation is due.
  std::thread mainLike([&] {
    while (net.now() < SimulatedAdNetwork::kInitDelay) net.Advance(kFrame);
  });
  while (!inside.load()) std::this_thread::yield();
  // The 20 ms give the main thread time to enter WaitIdle before the callback is let go. If
  // WaitIdle returned early, `finished` would still be false.
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release = true;
  });
  net.WaitIdle();
  EXPECT_TRUE(finished.load());
  // Both threads use locals of this test by reference and must be joined before those go;
  // destroying a joinable std::thread also ends the program.
  releaser.join();
  mainLike.join();
}

TEST(SimulatedAdNetwork, TearDownWithWorkPendingIsSafe) {
  for (int i = 0; i < 20; ++i) {
    // Each round uses another seed, so the varied latencies differ from one teardown to the next.
    auto net = std::make_unique<SimulatedAdNetwork>(i);
    auto ad = net->CreateRewarded("unit/r");
    ad->OnAdLoaded = [] {};
    ad->LoadAd(AdRequest{});
    net->Initialize([] {});
    // 0.05 s is three frames, fewer than a filled load took in the outcome table, so the network
    // is destroyed with the load unanswered.
    net->Advance(0.05);
    net.reset();
    ad->LoadAd(AdRequest{});  // the ad outlives its network quietly
    EXPECT_FALSE(ad->IsLoaded());
  }
}

TEST(SimulatedAdNetwork, ApplyModeParsesTheCommandLineForms) {
  struct Case {
    const char* mode;
    bool ok;
    Fill fill;
    double delay;
  };
  // `fill` and `delay` count only in the accepted rows; the rejected ones carry placeholders that
  // are not compared.
  const Case cases[] = {
      {"online", true, Fill::Fill, -1.0},   {"offline", true, Fill::Offline, -1.0},
      {"nofill", true, Fill::NoFill, -1.0}, {"slow:2.5", true, Fill::Fill, 2.5},
      {"slow:0", false, Fill::Fill, 0},     {"slow:", false, Fill::Fill, 0},
      {"slow:x", false, Fill::Fill, 0},     {"slow:99999", false, Fill::Fill, 0},
      {"sometimes", false, Fill::Fill, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    SimulatedAdNetwork net;
    // Starts from a setting that no row expects, so an accepted mode must overwrite both fields:
    // "nofill" has to bring the delay back from 7.0 to -1. A rejected mode must leave NoFill in
    // place.
    net.SetBehaviour({Fill::NoFill, 7.0});
    std::string error;
    EXPECT_EQ(net.ApplyMode(c.mode, &error), c.ok);
    Behaviour b = net.behaviour(AdFormat::AppOpen);
    if (c.ok) {
      EXPECT_EQ(b.fill, c.fill);
      EXPECT_DOUBLE_EQ(b.delay, c.delay);
    } else {
      EXPECT_FALSE(error.empty());
      EXPECT_EQ(b.fill, Fill::NoFill) << "a bad mode changes nothing";
    }
  }
}

TEST(AdsCommand, ArgumentsAndEffects) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
  };
  const Case cases[] = {
      {{"fill", "on"}, true},
      {{"fill", "off"}, true},
      {{"fill", "off", "rewarded"}, true},
      {{"fill", "off", "video"}, false},
      {{"fill"}, false},
      {{"fill", "maybe"}, false},
      {{"slow", "3"}, true},
      {{"slow", "3", "appopen"}, true},
      {{"slow", "-1"}, false},
      {{"slow"}, false},
      {{"offline"}, true},
      {{"offline", "banner"}, true},
      {{"fail-show"}, true},
      {{"fail-show", "x"}, false},
      {{"reward"}, false},  // nothing on screen
      {{"close"}, false},
      {{}, false},
      {{"dance"}, false},
  };
  // Every row gets a new network, so no command sees the effect of an earlier one, and "reward"
  // and "close" find an empty screen.
  for (const Case& c : cases) {
    std::string joined;
    for (auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    SimulatedAdNetwork net;
    // The command reports through its return value: an empty string for success, otherwise the
    // error text.
    std::string err = HandleAdsCommand(net, c.args);
    EXPECT_EQ(err.empty(), c.ok) << err;
  }

  SimulatedAdNetwork net;
  EXPECT_EQ(HandleAdsCommand(net, {"fill", "off", "rewarded"}), "");
  EXPECT_EQ(net.behaviour(AdFormat::Rewarded).fill, Fill::NoFill);
  EXPECT_EQ(net.behaviour(AdFormat::Interstitial).fill, Fill::Fill);
  // Without a format the command applies to all of them and replaces the whole behaviour: the
  // rewarded format, set to NoFill above, fills again. In the same way "fill on" puts the 4 s
  // delay back to -1.
  EXPECT_EQ(HandleAdsCommand(net, {"slow", "4"}), "");
  EXPECT_DOUBLE_EQ(net.behaviour(AdFormat::Rewarded).delay, 4.0);
  EXPECT_EQ(net.behaviour(AdFormat::Rewarded).fill, Fill::Fill);
  EXPECT_EQ(HandleAdsCommand(net, {"fill", "on"}), "");
  EXPECT_DOUBLE_EQ(net.behaviour(AdFormat::Banner).delay, -1.0);

  // reward and close act on the ad on screen.
  auto ad = net.CreateRewarded("unit/r");
  std::atomic<int> loaded{0}, rewards{0}, closed{0};
  ad->OnAdLoaded = [&] { ++loaded; };
  ad->OnUserEarnedReward = [&](const AdReward&) { ++rewards; };
  ad->OnAdClosed = [&] { ++closed; };
  ad->LoadAd(AdRequest{});
  AdvanceUntil(net, [&] { return loaded.load() == 1; });
  ad->Show();
  net.Advance(kFrame);
  EXPECT_EQ(HandleAdsCommand(net, {"reward"}), "");
  // Refused for the same reason as a second WatchToEnd: the countdown has already been brought to
  // its end.
  EXPECT_NE(HandleAdsCommand(net, {"reward"}), "");
  // Closed before the reward has been delivered. A reward that is already due must survive the
  // close, so the next Advance brings both events.
  EXPECT_EQ(HandleAdsCommand(net, {"close"}), "");
  net.Advance(kFrame);
  EXPECT_EQ(rewards.load(), 1);
  EXPECT_EQ(closed.load(), 1);
}

// The ad on screen is drawn on the topmost canvas and covers the game's buttons; its close
// button closes it.
TEST(SimulatedAdScreen, CoversTheGameAndClosesThroughItsButton) {
  Engine engine;
  Input::Reset();
  UiSystem::Reset();
  engine.Add(std::make_unique<vt::Input>(), vt::Slot::Input);
  engine.Add(std::make_unique<vt::UiSystem>(), vt::Slot::Interface);
  SimulatedAdNetwork net;
  net.Attach(engine);

  GameObject* gameCanvas = engine.CreateObject("GameCanvas");
  gameCanvas->AddComponent<Canvas>()->sortingOrder = 100;
  GameObject* play = engine.CreateObject("Play", gameCanvas);
  play->AddComponent<RectLayout>()->Place(Vec2(0.5f), Vec2(0.f), Vec2(400.f, 200.f));
  play->AddComponent<Image>();
  Button* playButton = play->AddComponent<Button>();
  // Establishes that the button can be clicked without an ad, so the later refusal can only come
  // from the ad covering it.
  engine.Step(Engine::kHeadlessStep);
  EXPECT_TRUE(UiSystem::IsClickable(*playButton));

  auto ad = net.CreateInterstitial("unit/i");
  std::atomic<int> loaded{0}, closed{0};
  ad->OnAdLoaded = [&] { ++loaded; };
  ad->OnAdClosed = [&] { ++closed; };
  ad->LoadAd(AdRequest{});
  for (int i = 0; i < 120 && loaded.load() == 0; ++i) engine.Step(Engine::kHeadlessStep);
  ad->Show();
  // The ad's objects follow the network's state during a frame, so a step is needed between Show
  // and looking them up.
  engine.Step(Engine::kHeadlessStep);
  GameObject* full = engine.FindByPath("SimulatedAd/FullScreen");
  ASSERT_NE(full, nullptr);
  EXPECT_TRUE(full->activeInHierarchy());
  EXPECT_FALSE(UiSystem::IsClickable(*playButton)) << "the ad covers the game";
  GameObject* close = engine.FindByPath("SimulatedAd/FullScreen/Close");
  ASSERT_NE(close, nullptr);
  EXPECT_FALSE(close->activeInHierarchy()) << "no close button during the countdown";

  // 301 steps let the countdown run out, after which the close button appears.
  for (int i = 0; i < 60 * 5 + 1; ++i) engine.Step(Engine::kHeadlessStep);
  ASSERT_TRUE(close->activeInHierarchy());
  Button* closeButton = close->GetComponent<Button>();
  ASSERT_NE(closeButton, nullptr);
  EXPECT_TRUE(UiSystem::IsClickable(*closeButton));
  closeButton->Click();
  // The click only asks for the close; this step delivers the closed event and hides the ad, and
  // the game's button can be clicked again.
  engine.Step(Engine::kHeadlessStep);
  EXPECT_EQ(closed.load(), 1);
  EXPECT_FALSE(full->activeInHierarchy());
  EXPECT_TRUE(UiSystem::IsClickable(*playButton));
  net.Detach();
}

TEST(SimulatedAdScreen, CountdownText) {
  // The text depends on the state alone, so no network or engine is needed. A default state shows
  // no ad and gives no text.
  SimulatedAdNetwork::ScreenState s;
  EXPECT_EQ(SimulatedAdScreen::CountdownText(s), "");
  s.showing = true;
  s.rewarded = true;
  // Seconds are rounded up, so 6.2 reads as 7 and the display does not reach 0 while time is left.
  // A whole value such as the 3.0 below stays as it is.
  s.remaining = 6.2;
  EXPECT_EQ(SimulatedAdScreen::CountdownText(s), "Reward in 7");
  // An earned reward takes precedence over the time: `remaining` is still 6.2 here.
  s.rewardEarned = true;
  EXPECT_EQ(SimulatedAdScreen::CountdownText(s), "Reward earned");
  // `rewardEarned` stays set from above but has no effect on an ad without a reward, which counts
  // down to its close button and shows nothing at 0.
  s.rewarded = false;
  s.remaining = 3.0;
  EXPECT_EQ(SimulatedAdScreen::CountdownText(s), "Close in 3");
  s.remaining = 0.0;
  EXPECT_EQ(SimulatedAdScreen::CountdownText(s), "");
}
