// SfxManager: every short sound of the game, all played as one-shots on one effects source so
// they overlap freely and none cuts another off. One operation per sound, named after its event,
// so callers never need to know the clip. The effects switch of the settings panel mutes the
// source (sounds already playing fall silent at once); it is not saved, so effects are on at
// every app start.
// Needs: AudioSource (wired in the scene: AudioSourceComponent), the clips (made by SfxSynth in
// the scene), engine routines (the score count ticks). Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/sound/AudioClip.h"
#include "platform/sound/AudioSource.h"

class SfxManager : public vt::Manager<SfxManager> {
 public:
  using Clip = std::shared_ptr<vt::AudioClip>;

  // Scene reference: the effects source; its mute flag and volume carry the on/off switch.
  vt::AudioSource* aSource = nullptr;

  // One clip per sound; a clip the scene leaves empty plays nothing.
  Clip Click, ClickMenu, ClickPlay, ClickStart, ClickShop, ClickShopSelect, GoldUp, GoldDown,
      GoldNot, GoldShow, WinClap, BoxReward, Count, Receive, CollDie, Finish, Glass, StarEnd,
      ScoreUp, StarLine, BallDrop, EndGame, ModeOn, Luckydone, CountStart, CountEnd, HitCube,
      clipPopWin, clipCountScore;
  // The end-game screen's star sounds, one per star position (0, 1, 2).
  std::vector<Clip> lstClipStarEG;

  // Effects on. Process-wide and never saved: true at every app start.
  static inline bool isOn = true;

  // Gap between two ticks of the score count, seconds.
  static constexpr float kCountScoreStep = 0.08f;

  // The source takes the switch's state (a scene built again in the same process keeps it).
  void Start() override;

  void SFX_Click();
  void SFX_Click_Status();
  void SFX_Play();
  void SFX_Start();
  void SFX_ClickShop();
  void SFX_ClickShop_select();
  void SFX_GoldUp();
  void SFX_GoldDown();
  void SFX_GoldNot();
  void SFX_GoldShow();
  void SFX_WinClap();
  void SFX_BoxReward();
  void SFX_Count();
  void SFX_Receive();
  void SFX_CollDie();
  void SFX_Finish();
  void SFX_Glass();
  void SFX_StarEnd();
  void SFX_ScoreUp();
  void SFX_StarLine();
  void SFX_BallDrop();
  void SFX_EndGame();
  void SFX_ModeOn();
  void SFX_LuckyDone();
  void SFX_CountStart();
  void SFX_CountEnd();
  void SFX_HitCube();
  void SFX_PopWin();
  // The settings panel's effects switch: flips isOn and mutes the source while it is off.
  void SFXSettingClick();
  // Star number id (from 0) of the end-game screen.
  void SFX_StarEG(int id);
  // Ticks filling a score count-up of `time` seconds: one every 0.08 s, at least one.
  void SFX_CountScore(float time);
  // Flips isOn through the source's volume instead of its mute flag; returns the new isOn.
  bool isSetSFX();

  // How many ticks SFX_CountScore(time) plays.
  static int CountScoreTicks(float time);

 private:
  void PlayOne(const Clip& clip);
  vt::Routine CountScore(int ticks);
};
