// SfxManager: placeholder with the operations the rest of the game calls; its owner fills it in.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"



class SfxManager : public vt::Manager<SfxManager> {
 public:
  bool isOn = true;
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
  void SFXSettingClick();
  void SFX_StarEG(int id);
  void SFX_CountScore(float time);
  bool isSetSFX();
};
