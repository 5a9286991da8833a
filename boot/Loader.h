// Loader: placeholder with the operations the rest of the game calls; its owner fills it in.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"



class Loader : public vt::Manager<Loader> {
 public:
  void LoadOpenDone();
  void LoadToPlay(int idLevel);
  void LoadToPlay_EG(int idLevel);
  void LoadBarLocalPer();
  void LoadBarServerPer(float per);
  void DownloadError();
  void RestartGame();
  void EndGame_BackMenu();
  void AB_BackMenu();
  bool fillAmountBar();
};
