// UiTaiTho: moves one interface element out of the way of a screen notch. When the safe area
// differs from the full screen at all, the element goes down by a fixed 50 canvas units, once, the
// first time it becomes active (later changes of the safe area are not followed). Sits on the
// element it moves. Needs: device Screen.
#pragma once

#include "platform/engine/Component.h"

class UiTaiTho : public vt::Component {
 public:
  static constexpr float kShift = 50.f;  // canvas units

  // Runs before the element's first frame, after the scene has placed it.
  void Start() override;

 private:
  bool isShifted = false;
};
