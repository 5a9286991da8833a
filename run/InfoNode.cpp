#include "run/InfoNode.h"

void InfoNode::SetDataNode(float, int, bool) {}
void InfoNode::NodeHit() {}
void InfoNode::NodeContinues() {}
