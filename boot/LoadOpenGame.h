// LoadOpenGame: the launcher scene's only object. Fixes the frame rate, waits a moment and opens
// the play scene in place of the launcher.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

class LoadOpenGame : public vt::Component {
 public:
  void Start() override;

 private:
  vt::Routine OpenGamePlay();
};
