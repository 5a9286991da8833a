// BannerView: one banner ad placed along an edge of the screen. Made by AdNetwork::CreateBanner.
// Events are delivered on the network's callback thread (never from inside a call made here);
// attach them before LoadAd. A banner that is hidden stays off screen until Show, and Show or
// Hide never reload it. Needs: AdTypes.
#pragma once

#include <functional>

#include "platform/adsdk/AdTypes.h"

namespace vt {

class BannerView {
 public:
  virtual ~BannerView() = default;

  std::function<void()> OnBannerAdLoaded;
  std::function<void(const AdError&)> OnBannerAdLoadFailed;

  virtual void LoadAd(const AdRequest& request) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // Takes the banner off screen for good; no event of it starts afterwards.
  virtual void Destroy() = 0;
};

}  // namespace vt
