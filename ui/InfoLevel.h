// InfoLevel: placeholder with the operations the rest of the game calls; its owner fills it in.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"



class InfoLevel : public vt::Component {
 public:
  int idLevel = 0;
  void GetDataLevel(int idLevel, int status);
  void GetDataLevel_EG(int idLevel);
  void ReloadLevel();
  void AdsDone_Unlock();
  void AdsDone_Unlock_EG();
};
