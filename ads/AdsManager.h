// AdsManager: placeholder with the operations the rest of the game calls; its owner fills it in.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

class InfoLevel;

class AdsManager : public vt::Manager<AdsManager> {
 public:
  bool isLoadDone = false;
  static inline bool isAcceptAdOpen = true;
  void LoadData();
  void ShowAd_Level(InfoLevel* infoLV);
  void ShowAd_Level_EG(InfoLevel* infoLV);
  void ShowAd_GoldMenu();
  void ShowAd_Continues();
  void ShowAd_GoldFinish();
  void ShowAd_Lose();
  void ShowAd_Finish();
  void Show_Banner();
  void Hide_Banner();
  void Show_RewardInter();
  void OpenAdInspector();
  void ButtonX_FailMenu();
  void ButtonX_FailEG();
};
