// AdsSystem: placeholder with the operations the rest of the game calls; its owner fills it in.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"



class AdsSystem : public vt::Manager<AdsSystem> {
 public:
  static inline bool isLoadDone = false;
  void CheckADS();
  void ButtonX();
};
