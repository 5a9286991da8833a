// InfoNodeTrue: the trigger of one good ball. When the car touches it, the ball tells its row
// (which scores) and disappears.
// Needs: engine, physics; InfoNode.
#pragma once

#include "platform/engine/Component.h"

class InfoNode;

class InfoNodeTrue : public vt::Component {
 public:
  InfoNode* nodeParrent = nullptr;  // the row this ball belongs to

  void OnTriggerEnter(vt::Collider& other) override;
};
