// SceneContinues: the continue offer that opens after the car has crashed into an obstacle. It
// lies over the frozen run (track and song paused) and counts down from 5 with a draining bar;
// watching a rewarded ad puts the car back so the run can go on, declining shows an interstitial
// and leads to the end-game screen. The countdown ending triggers nothing: the offer waits for a
// choice, showing 0 and an empty bar.
//
// Needs: widgets (Image fill, Label), tween, engine routines; AdsManager (ShowAd_Continues,
// ShowAd_Lose), PlayerController (ResetCarContinues), SpawnNode (SetupContinues),
// GamePlayManager (ShowEndGame), SfxManager. Main thread only.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/tween/Tween.h"

namespace vt {
class Image;
class Label;
}  // namespace vt

class SceneContinues : public vt::Manager<SceneContinues> {
 public:
  // Scene references.
  vt::Image* BarContinues = nullptr;  // the countdown bar, fill 1..0
  vt::Label* txtCountCont = nullptr;  // the countdown number

  static constexpr int kCountFrom = 5;      // first number shown
  static constexpr float kCountStep = 1.f;  // seconds per number
  static constexpr float kBarTime = 5.f;    // the bar drains in this many seconds

  // Opens the offer: full bar draining, countdown from 5. Called when the crash spin has ended.
  void Show();
  void ButtonAds_Click();
  void ButtonClose_Click();
  // The rewarded ad paid out: the car is put back and the offer closes.
  void AdsDone_Reward();
  // The interstitial is over: the end-game screen opens and the offer closes.
  void AdsDone_ShowEG();
  // Closes the offer: the countdown and the bar stop where they are.
  void ResetScene();

 private:
  vt::Routine CounterText();
  vt::Tween barTween_;
};
