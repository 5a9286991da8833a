// SceneFinish: the finish screen that opens when the car has crossed the finish line. It shows
// the run's score and offers a fifth of it in gold for watching a rewarded ad; with or without
// the reward the run then goes on to the end-game screen, which adds its own bonus. The screen
// opens with its decoration pieces sliding in from the sides and the gold box scaling in; the
// two buttons appear once the box is in, and stay shown from then on.
//
// Needs: widgets (Image, Label), tween; GoldReward (the coin animation of the result side),
// AdsManager (ShowAd_GoldFinish, ShowAd_Finish), GamePlayManager (ShowEndGame), SfxManager.
// Main thread only.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Routine.h"

namespace vt {
class GameObject;
class Image;
class Label;
class Transform;
}  // namespace vt

class GoldReward;

class SceneFinish : public vt::Manager<SceneFinish> {
 public:
  // Scene references.
  vt::Image* BGBlack = nullptr;         // the dimming backdrop
  vt::GameObject* ButtonAds = nullptr;  // watch an ad for the gold
  vt::GameObject* ButtonNoThank = nullptr;
  vt::Transform* BG_L = nullptr;       // slides in from the right and above
  vt::Transform* BG_R = nullptr;       // slides in from the left and below
  vt::Transform* BG_Finish = nullptr;  // slides in from the left
  vt::Transform* BoxGold = nullptr;    // scales in
  vt::Label* txtReward = nullptr;      // "<sprite=2>" amount "<sprite=0>"
  GoldReward* GoldReward_EG = nullptr;
  vt::Label* txtScore = nullptr;  // the run's score ("<sprite=1>" score); optional

  int iReward = 0;  // the gold offered: score / 5

  // Start offsets of the pieces, canvas units (fixed, not scene settings).
  const vt::Vec3 vtBG_L{720.f, 140.f, 0.f};
  const vt::Vec3 vtBG_R{-720.f, -150.f, 0.f};
  const float vtBG_Finish = -720.f;

  static constexpr float kOpenTime = 0.25f;        // seconds, every opening move
  static constexpr float kBlackAlpha = 0.5f;       // the backdrop's shade when open
  static constexpr float kDelayAfterReward = 1.f;  // the end-game star reveal waits for the coins

  // Opens the screen for a run that scored iScore.
  void ShowWinScene(int iScore);
  void ButtonAds_Click();
  void ButtonNoThank_Click();
  // The rewarded ad paid out: the coins pay iReward, then the end-game screen.
  void AdsDone_Reward();
  // The interstitial is over: the end-game screen.
  void AdsDone_ShowEG();
  void ResetScene();

  // "<sprite=2>" then the amount then "<sprite=0>".
  static std::string RewardText(int reward);
};
