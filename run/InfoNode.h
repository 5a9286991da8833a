// InfoNode: placeholder with the operations the rest of the game calls; its owner fills it in.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"



class InfoNode : public vt::Component {
 public:
  void SetDataNode(float zPos, int typeNode, bool isTubeLight);
  void NodeHit();
  void NodeContinues();
};
