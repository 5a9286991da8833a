// SpawnNode: placeholder with the operations the rest of the game calls; its owner fills it in.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

class InfoNode;

class SpawnNode : public vt::Manager<SpawnNode> {
 public:
  static inline bool isLoadDone = false;
  void SpawnLevel();
  void StartNodeRun();
  void StopNodeMove();
  void SetupContinues();
  void StartContinues();
  void ContinuesNodeRun();
  void SpawnNext(InfoNode* iNode);
  void SetReplay();
  void ResetLoopMap();
};
