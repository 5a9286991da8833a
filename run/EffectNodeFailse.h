// EffectNodeFailse: the pulsing spikes of one red obstacle: two spike parts grow and shrink in
// counter-phase with a period of 0.8 s while the obstacle is part of a row.
// Needs: engine, tween.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"
#include "platform/tween/Tweens.h"

class EffectNodeFailse : public vt::Component {
 public:
  vt::Transform* Gai1 = nullptr;  // grows while Gai2 shrinks
  vt::Transform* Gai2 = nullptr;
  vt::Sequence sqNodeFalse;  // the pulsing, looping for ever

  static constexpr float kHalfPeriod = 0.4f;  // seconds

  void OnEffect();
  void CheckOffEff();
};
