// Canvas: the root of an interface tree, drawn over the 3D view. Its scaler maps canvas units to
// screen pixels from a reference resolution, blending between matching the screen's width
// (matchWidthOrHeight 0) and its height (1) on a log scale, so a layout made for 1080 x 1920
// keeps its proportions on other phones and tablets. Canvas units have their origin at the
// canvas centre, y up. Needs: UiScreen.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace vt {

class Canvas : public Component {
 public:
  Vec2 referenceResolution{1080.f, 1920.f};
  float matchWidthOrHeight = 0.f;   // 0 = match width, 1 = match height
  bool scaleWithScreenSize = true;  // false: one canvas unit per pixel
  int sortingOrder = 0;             // higher draws above; ties keep creation order

  Canvas();
  ~Canvas() override;

  // Screen pixels per canvas unit.
  float scaleFactor() const;
  // The canvas size in canvas units (screen size / scale).
  Vec2 size() const;
  // Screen pixels use the bottom-left origin of the pointer and the camera.
  Vec2 CanvasToScreen(Vec2 p) const;
  Vec2 ScreenToCanvas(Vec2 px) const;
  Mat4 canvasToScreenMatrix() const;

  // Every live canvas, in creation order.
  static const std::vector<Canvas*>& All();
};

}  // namespace vt
