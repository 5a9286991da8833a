// TubeController: placeholder with the operations the rest of the game calls; its owner fills it in.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"



class TubeController : public vt::Manager<TubeController> {
 public:
  static inline bool isLoadDone = false;
  void LoadTube();
  void ShowTube();
  void shakeTubeLight();
};
