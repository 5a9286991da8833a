// GoldReward: placeholder with the operations the rest of the game calls; its owner fills it in.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"



class GoldReward : public vt::Component {
 public:
  void ShowReward(int value);
};
