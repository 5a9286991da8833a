// BGController: the background's marker class. It has a static instance that nothing sets and no
// behaviour; kept so that scene data naming it has something to refer to. Needs: engine.
#pragma once

#include "platform/engine/Component.h"

class BGController : public vt::Component {
 public:
  static inline BGController* instance = nullptr;
};
