// AdsManager: every ad of the game — one banner, interstitial, rewarded ad, rewarded
// interstitial and app-open ad — served by the ad SDK (vt::AdNetwork, from vt::Services::ads).
// It starts the SDK during the boot, keeps one ad of each format loaded with at most
// `maxRequest` attempts per load series, shows ads when screens ask, and calls the screen that
// asked back on the main loop. The first app-open ad gates the boot (`isLoadDone`).
//
// Threads: the SDK's callbacks arrive on its own thread. They only touch the atomic flags and
// counters below, the stored ads (under `adsLock`, the one lock) and the SDK; everything that
// reaches the rest of the game goes through the three done-flags read by Update or through the
// SDK's run-on-main-loop operation.
//
// Needs: platform/adsdk, engine (routines, Input focus), SfxManager, Log. The screens it calls
// back (song cards, gold reward, continue offer, finish screen) sit a layer up and subscribe to
// onRewardEarned and onAfterAd; the fields naming them are only kept for that subscriber.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/adsdk/AdNetwork.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Routine.h"

class InfoLevel;
class GoldReward;

class AdsManager : public vt::Manager<AdsManager> {
 public:
  // Deployment values (not scene data).
  static constexpr const char* kTestDeviceId = "VT-DEV-PIXEL-7A";  // the developer's phone
  static constexpr const char* kKeyword = "rhythm game";
  static constexpr int kReward_Gold = 100;  // gold of the menu's gold-for-ad button

  vt::GameObject* ConnectFail_Menu = nullptr;
  vt::GameObject* ConnectFail_EG = nullptr;
  GoldReward* GoldReward_Menu = nullptr;
  bool isCoding = false;  // development: no ad is ever shown, rewards are granted at once
  bool isTestID = false;  // development: the ad network's published sample unit ids
  std::string ID_App_OFC = "velotunnel-app~4419";
  std::string ID_Open_OFC = "velotunnel/app-open";
  std::string ID_Banner_OFC = "velotunnel/banner";
  std::string ID_Inter_OFC = "velotunnel/interstitial";
  std::string ID_Reward_OFC = "velotunnel/rewarded";
  std::string ID_RI_OFC;  // no rewarded-interstitial unit in production
  std::shared_ptr<vt::AppOpenAd> appOpenAd;
  std::shared_ptr<vt::BannerView> bannerView;
  std::shared_ptr<vt::InterstitialAd> interstitialAd;
  std::shared_ptr<vt::RewardedAd> rewardedAd;
  std::shared_ptr<vt::RewardedInterstitialAd> rewardedInterstitialAd;
  static inline bool isAcceptAdOpen = true;
  std::atomic<bool> isShowingAppOpenAd{false};
  std::int32_t maxRequest = 5;  // attempts per load series, every format
  std::atomic<bool> isRequesting_Banner{false};
  std::atomic<std::int32_t> countLoad_Banner{0};
  std::atomic<std::int32_t> countLoad_Inter{0};
  std::int32_t idInter = 0;  // after-ad code: 0 continue offer, 1 finish screen
  std::atomic<bool> isRequesting_Inter{false};
  std::atomic<bool> isInterDone{false};
  std::int32_t idReward = 0;  // reward code 0..4 (see DispatchReward)
  std::atomic<std::int32_t> countLoad_Reward{0};
  std::atomic<bool> isRequesting_Reward{false};
  std::atomic<bool> isRewardDone{false};
  InfoLevel* infoLV = nullptr;
  InfoLevel* infoLV_EG = nullptr;
  // The boot gate, polled by the boot. Written on the main thread only.
  bool isLoadDone = false;
  std::atomic<bool> isActiveOpenAds{true};
  std::atomic<bool> isRequesting_AppOpen{false};
  std::atomic<std::int32_t> countRequest_AppOpen{0};
  std::atomic<bool> isFirts{true};  // the first app-open ad of this launch is still awaited
  std::atomic<std::int32_t> countRequest_RewardInter{0};
  std::atomic<bool> isRequesting_RewardInter{false};
  std::atomic<bool> isRewardInterDone{false};

  // The lock around the five stored ads.
  std::mutex adsLock;
  // The SDK; LoadData takes vt::Services::ads unless a test set one first. It must outlive the
  // manager, whose teardown waits for the SDK's running callback.
  vt::AdNetwork* network = nullptr;
  // Sees the name of every call made into another screen ("SceneContinues.AdsDone_Reward"),
  // just before it is made; for tests and diagnostics.
  std::function<void(const std::string& call)> callObserver;
  // The screens that asked for an ad sit a layer up; they are called back through these two,
  // in the frame after the reward was earned (the reward code, 0..4) or the interstitial step
  // ended (the after-ad code, 0 or 1). See DispatchReward for what each code calls.
  vt::Event<std::int32_t> onRewardEarned;
  vt::Event<std::int32_t> onAfterAd;

  AdsManager();
  ~AdsManager() override;

  void LoadData();
  void ShowAd_Level(InfoLevel* infoLV);
  void ShowAd_Level_EG(InfoLevel* infoLV);
  void ShowAd_GoldMenu();
  void ShowAd_Continues();
  void ShowAd_GoldFinish();
  void ShowAd_Lose();
  void ShowAd_Finish();
  void Show_Banner();
  void Hide_Banner();
  void Show_RewardInter();
  void OpenAdInspector();
  void ButtonX_FailMenu();
  void ButtonX_FailEG();

  // Internal steps, public for the scene and for tests.
  void GetIDADS();
  void HandleInitCompleteAction();
  vt::AdRequest CreateAdRequest() const;
  void Request_Banner();
  void Request_Inter();
  void Request_Reward();
  void Request_OpenAd();
  void Request_RewardInter();
  void Show_Inter();
  void Show_Reward();
  void Show_OpenAd();
  vt::Routine CheckTimeOutOpen();
  void EVBanner_Loaded();
  void EVBanner_LoadFail(const vt::AdError& error);
  void EVInter_Loaded();
  void EVInter_LoadFail(const vt::AdError& error);
  void EVInter_ShowFail(const vt::AdError& error);
  void EVInter_AdClose();
  void EVReward_Loaded();
  void EVReward_LoadFail(const vt::AdError& error);
  void EVReward_ShowFail(const vt::AdError& error);
  void EVReward_AdClose();
  void EVReward_Earn(const vt::AdReward& reward);
  // The app came back to the front (losing focus does nothing).
  void OnApplicationFocus(bool hasFocus);

  void Update() override;
  void OnDestroy() override;

 private:
  void Note(const char* call) {
    if (callObserver) callObserver(call);
  }
  void DispatchReward(std::int32_t code);
  void DispatchAfterAd(std::int32_t code);
  void ShowConnectFail();
  void OpenBootGate();
  // The app-open load result and events (callback context).
  void OnAppOpenLoaded(std::shared_ptr<vt::AppOpenAd> ad, const vt::AdError* error);
  void OnRewardInterLoaded(std::shared_ptr<vt::RewardedInterstitialAd> ad,
                           const vt::AdError* error);
  void ForgetAppOpenAd(const vt::AppOpenAd* ad);
  void ForgetRewardInter(const vt::RewardedInterstitialAd* ad);
  bool HasAppOpenAd();
  // One failed load of a series: count it and retry, or end the series.
  bool CountFailure(std::atomic<bool>& requesting, std::atomic<std::int32_t>& count);
  // Runs `fn` on the main loop through the SDK (at once when already there).
  void Post(std::function<void()> fn);
  // Wraps a callback so that it does nothing once this manager is gone.
  std::function<void()> Guard(std::function<void()> fn) const;
  bool OnMainThread() const { return std::this_thread::get_id() == mainThread_; }
  void Shutdown();

  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
  std::thread::id mainThread_;
};
