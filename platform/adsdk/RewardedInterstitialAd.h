// RewardedInterstitialAd: a full-screen ad shown at a natural break that pays a reward when
// watched to the end. Handed over loaded by AdNetwork::LoadRewardedInterstitialAd. Events and
// the reward callback come on the network's callback thread (never from inside a call made
// here); attach the events before Show. Needs: AdTypes.
#pragma once

#include <functional>

#include "platform/adsdk/AdTypes.h"

namespace vt {

class RewardedInterstitialAd {
 public:
  virtual ~RewardedInterstitialAd() = default;

  std::function<void()> OnAdDidPresentFullScreenContent;
  std::function<void()> OnAdDidDismissFullScreenContent;
  std::function<void(const AdError&)> OnAdFailedToPresentFullScreenContent;

  // `onReward` comes once, only when the player has earned the reward.
  virtual void Show(std::function<void(const AdReward&)> onReward) = 0;
  // Takes the ad off screen if it is there; no event of it starts afterwards.
  virtual void Destroy() = 0;
};

}  // namespace vt
