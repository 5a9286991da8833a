// AppOpenAd: a full-screen ad shown while the app opens or comes back to the front. Handed over
// loaded by AdNetwork::LoadAppOpenAd. Events come on the network's callback thread (never from
// inside a call made here); attach them before Show. Presented comes when the ad covers the
// screen, dismissed when the player has closed it. Needs: AdTypes.
#pragma once

#include <functional>

#include "platform/adsdk/AdTypes.h"

namespace vt {

class AppOpenAd {
 public:
  virtual ~AppOpenAd() = default;

  std::function<void()> OnAdDidPresentFullScreenContent;
  std::function<void()> OnAdDidDismissFullScreenContent;
  std::function<void(const AdError&)> OnAdFailedToPresentFullScreenContent;
  std::function<void()> OnAdDidRecordImpression;
  std::function<void(const AdValue&)> OnAdPaid;

  virtual void Show() = 0;
  // Takes the ad off screen if it is there; no event of it starts afterwards.
  virtual void Destroy() = 0;
};

}  // namespace vt
