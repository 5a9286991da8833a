#include "run/SpawnNode.h"

void SpawnNode::SpawnLevel() { isLoadDone = true; }
void SpawnNode::StartNodeRun() {}
void SpawnNode::StopNodeMove() {}
void SpawnNode::SetupContinues() {}
void SpawnNode::StartContinues() {}
void SpawnNode::ContinuesNodeRun() {}
void SpawnNode::SpawnNext(InfoNode*) {}
void SpawnNode::SetReplay() {}
void SpawnNode::ResetLoopMap() {}
