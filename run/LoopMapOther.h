// LoopMapOther: placeholder with the operation the spawner calls; the tube's owner fills it in.
#pragma once

#include "platform/engine/Component.h"

class LoopMapOther : public vt::Component {
 public:
  void ResetLoopMap();
};
