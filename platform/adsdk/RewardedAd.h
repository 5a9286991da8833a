// RewardedAd: a full-screen ad that pays the player for watching it to the end. Made by
// AdNetwork::CreateRewarded; one load, at most one show. Events come on the network's callback
// thread (never from inside a call made here); attach them before LoadAd. OnUserEarnedReward
// comes only when the player has earned the reward, which may be before OnAdClosed; an ad
// closed early is closed without it. Needs: AdTypes.
#pragma once

#include <functional>

#include "platform/adsdk/AdTypes.h"

namespace vt {

class RewardedAd {
 public:
  virtual ~RewardedAd() = default;

  std::function<void()> OnAdLoaded;
  std::function<void(const AdError&)> OnAdFailedToLoad;
  std::function<void(const AdError&)> OnAdFailedToShow;
  std::function<void()> OnAdClosed;
  std::function<void(const AdReward&)> OnUserEarnedReward;

  virtual void LoadAd(const AdRequest& request) = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
  // Takes the ad off screen if it is there; no event of it starts afterwards.
  virtual void Destroy() = 0;
};

}  // namespace vt
