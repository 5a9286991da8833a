// UiTablet: adapts an interface canvas to tablet-shaped screens. Phones are tall (16:9 and
// taller) and the canvas keeps the scene's width-or-height weight; a screen no taller than 1.6
// times its width is a tablet, where matching the width would blow the layout up past the top and
// bottom, so the canvas matches the height instead. Sits on the object that carries the Canvas.
// Needs: device Screen, widgets Canvas.
#pragma once

#include "platform/engine/Component.h"

class UiTablet : public vt::Component {
 public:
  // True for the rest of the process once any UiTablet has seen a tablet-shaped screen.
  static inline bool isTablet = false;
  // Height / width at or below which a screen counts as a tablet.
  static constexpr float kTabletRatio = 1.6f;

  void Awake() override;

  static bool IsTabletShape(int width, int height);
};
