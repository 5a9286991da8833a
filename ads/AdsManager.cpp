/*
 * Runs a request, show and report cycle for five ad formats on top of the ad network. LoadData
 * starts the network, whose completion callback posts the first requests; a failed load feeds back
 * into the same request until its series ends. Banner, interstitial and rewarded ads are created
 * first and then loaded, while app-open and rewarded interstitial ads arrive ready-made in a load
 * callback. The ShowAd_ methods store a code before showing, network events set a done-flag, and
 * Update turns flag and code into an event for the screens. adsLock is not recursive, so it has to
 * be free before a call that takes it again.
 */
#include "ads/AdsManager.h"

#include <iterator>
#include <sstream>
#include <utility>

#include "audio/SfxManager.h"
#include "platform/device/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/input/Input.h"
#include "platform/services/Services.h"

// The constructing thread becomes the reference for OnMainThread, so the manager has to be built
// on the main thread.
AdsManager::AdsManager() : mainThread_(std::this_thread::get_id()) {}

AdsManager::~AdsManager() { Shutdown(); }

void AdsManager::OnDestroy() { Shutdown(); }

// After this no callback of ours runs: the flag turns every later delivery into a no-op, and
// WaitIdle lets one that already started finish before the manager's memory goes.
void AdsManager::Shutdown() {
  // OnDestroy and the destructor both come here; exchange lets just the first call through, so the
  // ads are destroyed once.
  if (!alive_->exchange(false)) return;
  std::shared_ptr<vt::AppOpenAd> open;
  std::shared_ptr<vt::BannerView> banner;
  std::shared_ptr<vt::InterstitialAd> inter;
  std::shared_ptr<vt::RewardedAd> reward;
  std::shared_ptr<vt::RewardedInterstitialAd> ri;
  {
    // The ads are only moved out under the lock. Destroying them and waiting for the network
    // happen after it is released, because a callback still running may itself be waiting for
    // adsLock, and WaitIdle would then never return.
    std::lock_guard<std::mutex> lk(adsLock);
    open = std::move(appOpenAd);
    banner = std::move(bannerView);
    inter = std::move(interstitialAd);
    reward = std::move(rewardedAd);
    ri = std::move(rewardedInterstitialAd);
  }
  if (open) open->Destroy();
  if (banner) banner->Destroy();
  if (inter) inter->Destroy();
  if (reward) reward->Destroy();
  if (ri) ri->Destroy();
  if (network) network->WaitIdle();
}

// The wrapper holds its own reference to the flag, so the test works even after the manager's
// memory is gone. The flag is read when the wrapper runs, not when it is made, which covers calls
// still queued at shutdown. An empty fn is accepted and does nothing.
std::function<void()> AdsManager::Guard(std::function<void()> fn) const {
  return [alive = alive_, fn = std::move(fn)] {
    if (alive->load() && fn) fn();
  };
}

void AdsManager::Post(std::function<void()> fn) {
  // Without a network there is no main loop to post to, and fn is dropped without running.
  if (!network) return;
  network->RunOnMainLoop(Guard(std::move(fn)));
}

// ---------------------------------------------------------------- start-up

void AdsManager::LoadData() {
  // The boot activates the object first; an inactive one could not run the timeout routine.
  if (!gameObject->activeSelf()) gameObject->SetActive(true);
  if (!network) network = vt::Services::ads;
  // With no network, no load result or timeout would ever open the boot gate, so it is opened
  // here; otherwise the boot would poll isLoadDone forever.
  if (!network) {
    vt::Log::Warn("AdsManager: no ad network; ads are off for this run");
    OpenBootGate();
    return;
  }
  // Has to come before Initialize, since the requests that follow its completion read the unit
  // ids.
  GetIDADS();
  network->SetAppPauseWhileCovered(true);
  vt::RequestConfiguration config;
  config.childDirected = vt::ChildDirectedTreatment::Unspecified;
  config.testDeviceIds = {"SIMULATOR", kTestDeviceId};
  network->SetRequestConfiguration(config);
  // Network callbacks capture this copy beside `this` and test it first. Reading alive_ through
  // `this` would touch the manager's memory before knowing that it still exists.
  auto alive = alive_;
  network->Initialize([this, alive] {
    if (alive->load()) HandleInitCompleteAction();
  });
}

// Overwrites the five unit ids when isTestID is set, so that switch has to be set before LoadData.
// ID_App_OFC keeps its value.
void AdsManager::GetIDADS() {
  if (!isTestID) return;
  ID_Open_OFC = "ca-app-pub-3940256099942544/3419835294";
  ID_Banner_OFC = "ca-app-pub-3940256099942544/6300978111";
  ID_Inter_OFC = "ca-app-pub-3940256099942544/1033173712";
  ID_Reward_OFC = "ca-app-pub-3940256099942544/5224354917";
  ID_RI_OFC = "ca-app-pub-3940256099942544/5354046379";
}

void AdsManager::HandleInitCompleteAction() {
  // The requests are moved to the main loop because Request_OpenAd starts a routine, which belongs
  // to the engine's thread.
  Post([this] {
    Request_OpenAd();
    Request_Banner();
    Request_Inter();
    Request_Reward();
    Request_RewardInter();
  });
}

vt::AdRequest AdsManager::CreateAdRequest() const {
  vt::AdRequest request;
  request.keywords.push_back(kKeyword);
  return request;
}

// Returns true when the caller should request again. With maxRequest 5, failures one to four count
// up to 4 and return true; the fifth clears both the flag and the count and returns false, so the
// next series starts from zero. A failure that comes when no series is running is ignored.
bool AdsManager::CountFailure(std::atomic<bool>& requesting, std::atomic<std::int32_t>& count) {
  if (!requesting) return false;
  if (++count < maxRequest) return true;
  requesting = false;
  count = 0;
  return false;
}

// ---------------------------------------------------------------- banner

void AdsManager::Request_Banner() {
  if (!network) return;
  // Set before LoadAd, because CountFailure ignores a failure that finds the flag false. The
  // counter is left alone here, which lets it add up across the retries that come back through
  // this method.
  isRequesting_Banner = true;
  auto alive = alive_;
  std::lock_guard<std::mutex> lk(adsLock);
  if (bannerView) bannerView->Destroy();
  bannerView =
      network->CreateBanner(ID_Banner_OFC, vt::AdSize::SmartBanner, vt::AdPosition::Bottom);
  // The handlers are attached before LoadAd so that no result can arrive without a receiver.
  bannerView->OnBannerAdLoaded = [this, alive] {
    if (alive->load()) EVBanner_Loaded();
  };
  bannerView->OnBannerAdLoadFailed = [this, alive](const vt::AdError& e) {
    if (alive->load()) EVBanner_LoadFail(e);
  };
  bannerView->LoadAd(CreateAdRequest());
  // A new banner starts hidden; Show_Banner brings it up.
  bannerView->Hide();
}

void AdsManager::EVBanner_Loaded() {
  isRequesting_Banner = false;
  countLoad_Banner = 0;
}

void AdsManager::EVBanner_LoadFail(const vt::AdError&) {
  if (CountFailure(isRequesting_Banner, countLoad_Banner)) Request_Banner();
}

void AdsManager::Show_Banner() {
  if (isCoding) return;
  std::lock_guard<std::mutex> lk(adsLock);
  if (bannerView) bannerView->Show();
}

void AdsManager::Hide_Banner() {
  if (isCoding) return;
  std::lock_guard<std::mutex> lk(adsLock);
  if (bannerView) bannerView->Hide();
}

// ---------------------------------------------------------------- interstitial

void AdsManager::Request_Inter() {
  if (!network) return;
  isRequesting_Inter = true;
  auto alive = alive_;
  std::lock_guard<std::mutex> lk(adsLock);
  // The old ad is destroyed before its slot is reused, whether it was shown or failed to load.
  if (interstitialAd) interstitialAd->Destroy();
  interstitialAd = network->CreateInterstitial(ID_Inter_OFC);
  interstitialAd->OnAdLoaded = [this, alive] {
    if (alive->load()) EVInter_Loaded();
  };
  interstitialAd->OnAdFailedToLoad = [this, alive](const vt::AdError& e) {
    if (alive->load()) EVInter_LoadFail(e);
  };
  interstitialAd->OnAdFailedToShow = [this, alive](const vt::AdError& e) {
    if (alive->load()) EVInter_ShowFail(e);
  };
  interstitialAd->OnAdClosed = [this, alive] {
    if (alive->load()) EVInter_AdClose();
  };
  interstitialAd->LoadAd(CreateAdRequest());
}

void AdsManager::EVInter_Loaded() {
  isRequesting_Inter = false;
  countLoad_Inter = 0;
}

// Once the series has ended nothing reloads by itself; the next interstitial step does, when
// Update handles its done-flag.
void AdsManager::EVInter_LoadFail(const vt::AdError&) {
  if (CountFailure(isRequesting_Inter, countLoad_Inter)) Request_Inter();
}

// A loaded interstitial that cannot be presented ends the step as if it had been closed, so the
// screen that asked moves on instead of waiting for a closed event that never comes.
void AdsManager::EVInter_ShowFail(const vt::AdError& error) {
  // The text is copied because the posted call can run after the error reference has ended.
  std::string message = error.Message();
  Post([message] { vt::Log::Info("Interstitial failed to show, error: " + message); });
  isInterDone = true;
}

void AdsManager::EVInter_AdClose() { isInterDone = true; }

void AdsManager::Show_Inter() {
  // Showing a full-screen ad can take the focus away. With this flag off, the next focus gain only
  // switches it on again instead of putting an app-open ad on top.
  isActiveOpenAds = false;
  if (!isCoding) {
    std::lock_guard<std::mutex> lk(adsLock);
    if (interstitialAd && interstitialAd->IsLoaded()) {
      interstitialAd->Show();
      return;
    }
  }
  // With no ad to show, the step counts as finished at once: Update still calls the waiting screen
  // back and then requests a new ad.
  isInterDone = true;
}

void AdsManager::ShowAd_Lose() {
  // The code has to be stored before showing, because Show_Inter may set isInterDone at once and
  // Update reads idInter when it handles that flag.
  idInter = 0;
  Show_Inter();
}

void AdsManager::ShowAd_Finish() {
  idInter = 1;
  Show_Inter();
}

// ---------------------------------------------------------------- rewarded

void AdsManager::Request_Reward() {
  if (!network) return;
  isRequesting_Reward = true;
  auto alive = alive_;
  std::lock_guard<std::mutex> lk(adsLock);
  rewardedAd = network->CreateRewarded(ID_Reward_OFC);
  rewardedAd->OnAdLoaded = [this, alive] {
    if (alive->load()) EVReward_Loaded();
  };
  rewardedAd->OnAdFailedToLoad = [this, alive](const vt::AdError& e) {
    if (alive->load()) EVReward_LoadFail(e);
  };
  rewardedAd->OnAdFailedToShow = [this, alive](const vt::AdError& e) {
    if (alive->load()) EVReward_ShowFail(e);
  };
  rewardedAd->OnAdClosed = [this, alive] {
    if (alive->load()) EVReward_AdClose();
  };
  rewardedAd->OnUserEarnedReward = [this, alive](const vt::AdReward& r) {
    if (alive->load()) EVReward_Earn(r);
  };
  rewardedAd->LoadAd(CreateAdRequest());
}

void AdsManager::EVReward_Loaded() {
  isRequesting_Reward = false;
  countLoad_Reward = 0;
}

void AdsManager::EVReward_LoadFail(const vt::AdError&) {
  if (CountFailure(isRequesting_Reward, countLoad_Reward)) Request_Reward();
}

void AdsManager::EVReward_ShowFail(const vt::AdError&) {
  if (!isRequesting_Reward) Request_Reward();
  // The panel is a game object, so it is opened from the main loop. isRewardDone stays false, so
  // no reward is dispatched.
  Post([this] { ShowConnectFail(); });
}

// Closing only loads the next ad. The reward depends on EVReward_Earn alone, so an ad closed
// before it was earned gives nothing.
void AdsManager::EVReward_AdClose() {
  if (!isRequesting_Reward) Request_Reward();
}

void AdsManager::EVReward_Earn(const vt::AdReward&) { isRewardDone = true; }

void AdsManager::Show_Reward() {
  isActiveOpenAds = false;
  if (isCoding) {
    isRewardDone = true;
    return;
  }
  {
    // This block ends the lock before Request_Reward below, which takes adsLock itself; calling it
    // with the lock held would deadlock.
    std::lock_guard<std::mutex> lk(adsLock);
    if (rewardedAd && rewardedAd->IsLoaded()) {
      rewardedAd->Show();
      return;
    }
  }
  ShowConnectFail();
  if (!isRequesting_Reward) Request_Reward();
}

void AdsManager::ShowAd_Level(InfoLevel* info) {
  // Code and card are stored first: a development build sets isRewardDone inside Show_Reward, and
  // the next Update dispatches whatever idReward then holds.
  idReward = 0;
  infoLV = info;
  Show_Reward();
}

void AdsManager::ShowAd_Level_EG(InfoLevel* info) {
  idReward = 1;
  infoLV_EG = info;
  Show_Reward();
}

void AdsManager::ShowAd_GoldMenu() {
  idReward = 2;
  Show_Reward();
}

void AdsManager::ShowAd_Continues() {
  idReward = 3;
  Show_Reward();
}

void AdsManager::ShowAd_GoldFinish() {
  idReward = 4;
  Show_Reward();
}

// Every reward code in use asks from a screen that the menu's panel (drawn on the top canvas)
// covers, so the end-game twin stays for a future screen of its own.
void AdsManager::ShowConnectFail() {
  if (ConnectFail_Menu) ConnectFail_Menu->SetActive(true);
}

void AdsManager::ButtonX_FailMenu() {
  if (SfxManager::instance) SfxManager::instance->SFX_Click();
  if (ConnectFail_Menu) ConnectFail_Menu->SetActive(false);
}

void AdsManager::ButtonX_FailEG() {
  if (SfxManager::instance) SfxManager::instance->SFX_Click();
  if (ConnectFail_EG) ConnectFail_EG->SetActive(false);
}

// ---------------------------------------------------------------- app-open ad and boot gate

void AdsManager::OpenBootGate() {
  isFirts = false;
  isLoadDone = true;
}

bool AdsManager::HasAppOpenAd() {
  std::lock_guard<std::mutex> lk(adsLock);
  return appOpenAd != nullptr;
}

void AdsManager::Request_OpenAd() {
  if (!network) return;
  isRequesting_AppOpen = true;
  // Each request made while the first ad is awaited starts its own timeout. The earliest to run
  // out opens the gate, and the others then stop at their isFirts test.
  if (isFirts) StartCoroutine(CheckTimeOutOpen());
  auto alive = alive_;
  network->LoadAppOpenAd(ID_Open_OFC, vt::ScreenOrientation::Portrait, CreateAdRequest(),
                         [this, alive](std::shared_ptr<vt::AppOpenAd> ad, const vt::AdError* e) {
                           if (alive->load()) OnAppOpenLoaded(std::move(ad), e);
                         });
}

// Gives the first ad ten seconds. The loop tests at seconds 1 to 9, and the last test at second 10
// opens the gate. Once an ad is stored the routine leaves, because from then on the ad's
// presentation events decide about the gate.
vt::Routine AdsManager::CheckTimeOutOpen() {
  co_await vt::Seconds{1.0};
  for (int i = 0; i < 9; ++i) {
    if (!isFirts || HasAppOpenAd()) co_return;
    co_await vt::Seconds{1.0};
  }
  if (isFirts && !HasAppOpenAd()) OpenBootGate();
}

void AdsManager::OnAppOpenLoaded(std::shared_ptr<vt::AppOpenAd> ad, const vt::AdError* error) {
  if (!ad) {
    // Counted here rather than by CountFailure because the end of this series must also open the
    // boot gate. The whole step is posted, since both a retry, which starts a routine, and the
    // gate belong to the main thread.
    Post([this] {
      if (!isRequesting_AppOpen) return;
      if (++countRequest_AppOpen < maxRequest) {
        Request_OpenAd();
        return;
      }
      isRequesting_AppOpen = false;
      countRequest_AppOpen = 0;
      if (isFirts) OpenBootGate();
    });
    (void)error;
    return;
  }
  Post([this] {
    isRequesting_AppOpen = false;
    countRequest_AppOpen = 0;
  });
  {
    std::lock_guard<std::mutex> lk(adsLock);
    // The comparison keeps an ad that is delivered twice from being destroyed while it is being
    // stored.
    if (appOpenAd && appOpenAd != ad) appOpenAd->Destroy();
    appOpenAd = std::move(ad);
  }
  // Only the awaited first ad is shown on arrival; later ones stay stored until the app regains
  // focus.
  if (isFirts) Show_OpenAd();
}

// The pointer serves only to tell whether the stored ad is still the one the event was about. It
// must not be null: null would match an empty slot, and the Destroy call would then go through a
// null pointer.
void AdsManager::ForgetAppOpenAd(const vt::AppOpenAd* ad) {
  std::shared_ptr<vt::AppOpenAd> gone;
  {
    std::lock_guard<std::mutex> lk(adsLock);
    if (appOpenAd.get() != ad) return;  // a newer ad took its place
    gone = std::move(appOpenAd);
  }
  gone->Destroy();
}

void AdsManager::Show_OpenAd() {
  if (isCoding) {
    if (isFirts) {
      if (OnMainThread()) {
        OpenBootGate();
      } else {
        Post([this] {
          // Tested again because the timeout or another event may have opened the gate while this
          // call was queued.
          if (isFirts) OpenBootGate();
        });
      }
    }
    return;
  }
  if (isShowingAppOpenAd) return;
  std::unique_lock<std::mutex> lk(adsLock);
  if (appOpenAd) {
    // The handlers keep a raw pointer: a shared_ptr captured in the ad's own handlers would make
    // the ad own itself and never be freed.
    vt::AppOpenAd* ad = appOpenAd.get();
    auto alive = alive_;
    appOpenAd->OnAdDidPresentFullScreenContent = [this, alive] {
      if (!alive->load()) return;
      // Set directly in the callback, not in the posted part, so that a focus gain handled before
      // the posted call already sees an ad on screen.
      isShowingAppOpenAd = true;
      Post([this] {
        vt::Log::Info("AppOpenAd presented.");
        if (isFirts) OpenBootGate();
      });
    };
    appOpenAd->OnAdDidDismissFullScreenContent = [this, alive, ad] {
      if (!alive->load()) return;
      isShowingAppOpenAd = false;
      Post([this, ad] {
        vt::Log::Info("AppOpenAd dismissed.");
        // The used ad is dropped before the next request, so a focus gain in between finds an
        // empty slot instead of the ad already shown.
        ForgetAppOpenAd(ad);
        if (!isRequesting_AppOpen) Request_OpenAd();
      });
    };
    appOpenAd->OnAdFailedToPresentFullScreenContent = [this, alive, ad](const vt::AdError& e) {
      if (!alive->load()) return;
      std::string message = e.Message();
      isShowingAppOpenAd = false;
      Post([this, ad, message] {
        vt::Log::Info("AppOpenAd present failed, error: " + message);
        ForgetAppOpenAd(ad);
        if (!isRequesting_AppOpen) Request_OpenAd();
      });
    };
    appOpenAd->OnAdDidRecordImpression = [this, alive] {
      if (alive->load()) Post([] {});
    };
    appOpenAd->OnAdPaid = [this, alive](const vt::AdValue&) {
      if (alive->load()) Post([] {});
    };
    appOpenAd->Show();
    return;
  }
  // Released before requesting, because the load result is stored under the same lock.
  lk.unlock();
  if (!isRequesting_AppOpen) {
    if (OnMainThread()) {
      Request_OpenAd();
    } else {
      Post([this] {
        if (!isRequesting_AppOpen) Request_OpenAd();
      });
    }
  }
}

// Example: Show_Inter switches isActiveOpenAds off; the first focus gain after it only switches it
// back on, and the second calls Show_OpenAd.
void AdsManager::OnApplicationFocus(bool hasFocus) {
  if (!hasFocus || isCoding) return;
  if (isActiveOpenAds && isAcceptAdOpen) {
    Show_OpenAd();
  } else {
    isActiveOpenAds = true;
  }
}

// ---------------------------------------------------------------- rewarded interstitial

void AdsManager::Request_RewardInter() {
  if (!network) return;
  isRequesting_RewardInter = true;
  auto alive = alive_;
  network->LoadRewardedInterstitialAd(
      ID_RI_OFC, CreateAdRequest(),
      [this, alive](std::shared_ptr<vt::RewardedInterstitialAd> ad, const vt::AdError* e) {
        if (alive->load()) OnRewardInterLoaded(std::move(ad), e);
      });
}

void AdsManager::OnRewardInterLoaded(std::shared_ptr<vt::RewardedInterstitialAd> ad,
                                     const vt::AdError* error) {
  if (!ad) {
    // The error pointer may be null, and its text has to be copied for the posted call.
    std::string text = error ? error->ToString() : std::string("unknown error");
    Post([this, text] {
      vt::Log::Info("RewardedInterstitialAd load failed, error: " + text);
      if (CountFailure(isRequesting_RewardInter, countRequest_RewardInter)) Request_RewardInter();
    });
    return;
  }
  // The handlers are set before the ad is stored, so Show_RewardInter cannot pick up an ad whose
  // dismissal nobody hears.
  vt::RewardedInterstitialAd* raw = ad.get();
  auto alive = alive_;
  ad->OnAdDidPresentFullScreenContent = [this, alive] {
    if (alive->load()) Post([] { vt::Log::Info("Rewarded Interstitial presented."); });
  };
  ad->OnAdDidDismissFullScreenContent = [this, alive, raw] {
    if (!alive->load()) return;
    ForgetRewardInter(raw);
    Post([] { vt::Log::Info("Rewarded Interstitial dismissed."); });
  };
  ad->OnAdFailedToPresentFullScreenContent = [this, alive, raw](const vt::AdError&) {
    if (!alive->load()) return;
    ForgetRewardInter(raw);
    Post([] { vt::Log::Info("Rewarded Interstitial failed to present."); });
  };
  {
    std::lock_guard<std::mutex> lk(adsLock);
    rewardedInterstitialAd = std::move(ad);
  }
  Post([this] {
    vt::Log::Info("RewardedInterstitialAd loaded");
    isRequesting_RewardInter = false;
    countRequest_RewardInter = 0;
  });
}

void AdsManager::ForgetRewardInter(const vt::RewardedInterstitialAd* ad) {
  std::shared_ptr<vt::RewardedInterstitialAd> gone;
  {
    std::lock_guard<std::mutex> lk(adsLock);
    // A late event of an earlier ad leaves a newer stored one alone, and a second event for the
    // same ad finds the slot already empty.
    if (rewardedInterstitialAd.get() != ad) return;
    gone = std::move(rewardedInterstitialAd);
  }
}

void AdsManager::Show_RewardInter() {
  if (isCoding) {
    isRewardInterDone = true;
    return;
  }
  {
    std::lock_guard<std::mutex> lk(adsLock);
    if (rewardedInterstitialAd) {
      isActiveOpenAds = false;
      auto alive = alive_;
      rewardedInterstitialAd->Show([this, alive](const vt::AdReward& reward) {
        if (!alive->load()) return;
        // Only the number is carried over, since the reward reference belongs to the callback.
        double amount = reward.amount;
        Post([this, amount] {
          std::ostringstream text;
          text << amount;
          vt::Log::Info("User Rewarded: " + text.str());
          isRewardInterDone = true;
        });
      });
      return;
    }
  }
  if (!isRequesting_RewardInter) Request_RewardInter();
}

// ---------------------------------------------------------------- inspector

void AdsManager::OpenAdInspector() {
  if (!network) return;
  auto alive = alive_;
  network->OpenAdInspector([this, alive](const vt::AdError* error) {
    if (!alive->load()) return;
    std::string message = error ? error->Message() : std::string();
    (void)message;
    Post([] {});
  });
}

// ---------------------------------------------------------------- per frame

void AdsManager::Update() {
  // Focus changes are replayed in order before the flags are handled, so a loss and a gain within
  // one frame both arrive.
  for (bool gained : vt::Input::focusChanges()) OnApplicationFocus(gained);

  // One flag per frame; the flag is cleared before its call so that a call which asks for the
  // next ad at once (a development build grants rewards at once) is not lost.
  if (isRewardDone) {
    isRewardDone = false;
    DispatchReward(idReward);
  } else if (isInterDone) {
    isInterDone = false;
    DispatchAfterAd(idInter);
    // Requested after the screen has been called back. When the step ended because no ad was
    // loaded, this starts a fresh series, unless one is still running.
    if (!isCoding && !isRequesting_Inter) Request_Inter();
  } else if (isRewardInterDone) {
    isRewardInterDone = false;
    // This format has no event for the screens; its flag only leads to the next load.
    if (!isCoding && !isRequesting_RewardInter) Request_RewardInter();
  }
}

// The calls each code stands for, made by onRewardEarned's and onAfterAd's subscriber:
// reward 0 the menu card's AdsDone_Unlock (infoLV), 1 the end-game card's AdsDone_Unlock_EG
// (infoLV_EG), 2 GoldReward_Menu's ShowReward(kReward_Gold), 3 and 4 AdsDone_Reward of the
// continue offer and of the finish screen; after-ad 0 and 1 their AdsDone_ShowEG.
void AdsManager::DispatchReward(std::int32_t code) {
  static constexpr const char* kCalls[] = {
      "InfoLevel.AdsDone_Unlock", "InfoLevel.AdsDone_Unlock_EG", "GoldReward.ShowReward",
      "SceneContinues.AdsDone_Reward", "SceneFinish.AdsDone_Reward"};
  // Codes outside the table, such as -1 or 5, are dropped before they can index it. The table's
  // order has to match the codes the ShowAd_ methods store.
  if (code < 0 || code >= static_cast<std::int32_t>(std::size(kCalls))) return;
  Note(kCalls[code]);
  // This only warns; the event below still goes out to its subscribers.
  if (code == 2 && !GoldReward_Menu)
    vt::Log::Warn("AdsManager: no menu gold reward wired; 100 gold not paid");
  onRewardEarned.Emit(code);
}

void AdsManager::DispatchAfterAd(std::int32_t code) {
  static constexpr const char* kCalls[] = {"SceneContinues.AdsDone_ShowEG",
                                           "SceneFinish.AdsDone_ShowEG"};
  // Two entries, so only 0 from ShowAd_Lose and 1 from ShowAd_Finish pass.
  if (code < 0 || code >= static_cast<std::int32_t>(std::size(kCalls))) return;
  Note(kCalls[code]);
  onAfterAd.Emit(code);
}
