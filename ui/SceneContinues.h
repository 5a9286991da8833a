// SceneContinues: placeholder with the operations the rest of the game calls; its owner fills it in.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"



class SceneContinues : public vt::Manager<SceneContinues> {
 public:
  void Show();
  void ButtonAds_Click();
  void ButtonClose_Click();
  void AdsDone_Reward();
  void AdsDone_ShowEG();
  void ResetScene();
};
