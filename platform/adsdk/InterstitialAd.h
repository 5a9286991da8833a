// InterstitialAd: a full-screen ad shown between two screens of the game. Made by
// AdNetwork::CreateInterstitial; one load, at most one show. Events come on the network's
// callback thread (never from inside a call made here); attach them before LoadAd. Every
// interstitial that was presented ends with OnAdClosed; one that could not be presented gets
// OnAdFailedToShow instead. Needs: AdTypes.
#pragma once

#include <functional>

#include "platform/adsdk/AdTypes.h"

namespace vt {

class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;

  std::function<void()> OnAdLoaded;
  std::function<void(const AdError&)> OnAdFailedToLoad;
  std::function<void(const AdError&)> OnAdFailedToShow;
  std::function<void()> OnAdClosed;

  virtual void LoadAd(const AdRequest& request) = 0;
  // Loaded and not shown yet; a loaded ad can be shown at once.
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
  // Takes the ad off screen if it is there; no event of it starts afterwards.
  virtual void Destroy() = 0;
};

}  // namespace vt
