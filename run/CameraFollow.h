// CameraFollow: placeholder with the operations the rest of the game calls; its owner fills it in.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"



class CameraFollow : public vt::Manager<CameraFollow> {
 public:
  static inline bool isLoadDone = false;
  static inline bool isInHard = false;
  void LoadCamera();
  void ResetCamera();
  void CameraStart();
  void CameraShaker();
  void CameraSpeedUp();
  void CameraSpeedDown();
  void CameraWin();
};
