// SceneEndGame: placeholder with the operations the rest of the game calls; its owner fills it in.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"



class SceneEndGame : public vt::Manager<SceneEndGame> {
 public:
  void ShowEndGame(int idLevel, int iScore, int iStar, float timedelay);
  void ResetEndGame();
  void Home_Click();
  void Replay_Click();
};
