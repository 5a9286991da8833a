// SceneFinish: placeholder with the operations the rest of the game calls; its owner fills it in.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"



class SceneFinish : public vt::Manager<SceneFinish> {
 public:
  void ShowWinScene(int iScore);
  void ButtonAds_Click();
  void ButtonNoThank_Click();
  void AdsDone_Reward();
  void AdsDone_ShowEG();
  void ResetScene();
};
