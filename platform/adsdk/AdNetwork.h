// AdNetwork: the mobile ad SDK as the game's ad manager uses it — start-up, the request
// configuration, a way back onto the main loop, the five ad formats and the ad inspector. A real
// network's SDK plugs in behind this class; SimulatedAdNetwork serves it here.
//
// Threads: every call may be made from the main thread or from inside a callback. Callbacks
// (initialisation, load results, ad events) come on the network's own thread, never from inside
// a call into the network, so a caller may hold its own lock while calling in. Code that must run
// on the main loop goes through RunOnMainLoop. Needs: AdTypes and the five ad classes.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/adsdk/AdTypes.h"
#include "platform/adsdk/AppOpenAd.h"
#include "platform/adsdk/BannerView.h"
#include "platform/adsdk/InterstitialAd.h"
#include "platform/adsdk/RewardedAd.h"
#include "platform/adsdk/RewardedInterstitialAd.h"

namespace vt {

class AdNetwork {
 public:
  virtual ~AdNetwork() = default;

  // Whether the app pauses while a full-screen ad covers it, where the platform offers this.
  virtual void SetAppPauseWhileCovered(bool pause) = 0;
  virtual void SetRequestConfiguration(const RequestConfiguration& config) = 0;
  // `onComplete` comes exactly once, also when the device is offline.
  virtual void Initialize(std::function<void()> onComplete) = 0;
  // Runs `action` during a later frame on the main loop; callable from any thread.
  virtual void RunOnMainLoop(std::function<void()> action) = 0;

  virtual std::shared_ptr<BannerView> CreateBanner(const std::string& unitId, AdSize size,
                                                   AdPosition position) = 0;
  virtual std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId) = 0;
  virtual std::shared_ptr<RewardedAd> CreateRewarded(const std::string& unitId) = 0;

  // Exactly one callback per load: the ad, or null and the error.
  using AppOpenLoadCallback =
      std::function<void(std::shared_ptr<AppOpenAd> ad, const AdError* error)>;
  virtual void LoadAppOpenAd(const std::string& unitId, ScreenOrientation orientation,
                             const AdRequest& request, AppOpenLoadCallback onResult) = 0;
  using RewardedInterstitialLoadCallback =
      std::function<void(std::shared_ptr<RewardedInterstitialAd> ad, const AdError* error)>;
  virtual void LoadRewardedInterstitialAd(const std::string& unitId, const AdRequest& request,
                                          RewardedInterstitialLoadCallback onResult) = 0;

  // Opens the network's diagnostic view; `onClosed` gets an error when it could not open.
  virtual void OpenAdInspector(std::function<void(const AdError* error)> onClosed) = 0;

  // The device's back key (Escape on a desktop) while a full-screen ad covers the app: the ad
  // closes as its close button would, once that shows. True while an ad covers the app, closed
  // or not, so the app does not act on the key as well. Main thread only.
  virtual bool OnBackKey() { return false; }

  // Blocks until no callback of this network is running (not even one that started before the
  // call). A callback may call it too. Owners call it before they go away, after making sure
  // their callbacks ignore anything that comes later.
  virtual void WaitIdle() = 0;
};

}  // namespace vt
