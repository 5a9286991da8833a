// GameManager: placeholder with the operations the rest of the game calls; its owner fills it in.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include <string>



class GameManager : public vt::Manager<GameManager> {
 public:
  std::string idRate = "com.zandrel.velotunnel";
  std::string Pack = "market://details?id=";
  std::string urlPolicy;
  void RateClick();
  void PolicyClick();
};
