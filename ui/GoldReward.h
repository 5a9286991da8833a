// GoldReward: the coin animation that pays a gold amount into the saved balance. A handful of
// coins pops out of the reward's centre, scatters over a small disc, then flies one by one into
// the gold counter's icon; only after the last coin has landed is the amount added (and the
// chosen gold label counts up). The number of coins is scene data and never changes the amount.
//
// Two live in the play scene: one on the result side (finish-screen reward, counts the end-game
// gold label) and one in the song menu (the 100 gold of the gold-for-ad button).
//
// Gold that is on its way is never lost: if the reward's object is hidden before the payment
// step (the player leaves the screen mid-animation), the payment is made at once.
//
// Needs: widgets (Image, RectLayout for canvas positions), tween, engine routines and Random;
// DataManager (SetDataGoldReward), SfxManager. Main thread only.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/tween/AnimationCurve.h"

namespace vt {
class Image;
class Transform;
}  // namespace vt

class GoldReward : public vt::Component {
 public:
  // The first GoldReward created; nothing reads it, it is kept for symmetry with the managers.
  static inline GoldReward* instance = nullptr;

  // Scene references and settings.
  std::vector<vt::Transform*> lstGoldReward;  // the coins, resting at the origin with scale 0
  vt::Transform* GoldTarget = nullptr;        // the gold counter's icon
  vt::Image* imgBG = nullptr;                 // the dark backdrop, black at alpha 0.5 at rest
  vt::AnimationCurve valueEase;               // scatter ease; empty: the tween default
  bool isEndGame = false;                     // true: the end-game gold label counts up
  float radius = 200.f;                       // twice the scatter disc's radius, canvas units

  // Tuning, seconds.
  static constexpr float kCoinPop = 0.025f;     // a coin scales in
  static constexpr float kCoinScatter = 0.25f;  // and moves out
  static constexpr float kScatterGap = 0.02f;   // between two coins popping
  static constexpr float kPause = 0.25f;        // after the scatter, after the last coin
  static constexpr float kCoinFly = 0.25f;      // a coin's flight to the counter
  static constexpr float kCollectGap = 0.025f;  // between two coins leaving
  static constexpr float kFadeBG = 0.25f;       // the backdrop fades away
  static constexpr float kRestAlphaBG = 0.5f;

  GoldReward();
  ~GoldReward() override;

  // Shows the reward, plays the coins and adds `value` gold when the last coin has landed.
  void ShowReward(int value);

  // Rewards started and not yet paid.
  int pendingCount() const { return static_cast<int>(pending_.size()); }

  void OnDisable() override;

 private:
  vt::Routine RewardCoins(int value, int ticket);
  void Pay(int ticket);
  void ResetCoins();
  void RestoreBackdrop();

  struct Pending {
    int ticket;
    int value;
  };
  std::vector<Pending> pending_;
  int nextTicket_ = 0;
};
