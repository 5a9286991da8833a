// GamePlayManager: placeholder with the operations the rest of the game calls; its owner fills it in.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"



class GamePlayManager : public vt::Manager<GamePlayManager> {
 public:
  int idLevel = 0;
  int numTotalNode = 0;
  void LoadData(int idLevel);
  void START_GAMEPLAY();
  void EffectPerfect();
  void ScorePlus();
  void EffectMiss();
  void SetLineStar();
  void ShakeStar();
  void StarLineOff();
  void ShowFinish();
  void ShowEndGame(float timedelay);
  void ResetDataGamePlay();
};
