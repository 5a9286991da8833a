// PlayerController: placeholder with the operations the rest of the game calls; its owner fills it in.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"



class PlayerController : public vt::Manager<PlayerController> {
 public:
  static inline bool isLoadDone = false;
  void LoadCar();
  void ButtonStart_Click();
  void CarPlay();
  void CarStop();
  void ConvertCar(float valuetime);
  void ResetCarContinues();
  void RosCarLose();
  void CarWin();
  void Replay();
  void CarHit();
  void PlayDrag();
};
