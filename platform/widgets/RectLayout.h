// RectLayout: the rectangle of an interface element inside its parent's rectangle. Anchors
// (0..1 of the parent) give the reference area, `sizeDelta` adds to its size, and the pivot
// (0..1 of the element) is the point placed at the anchored offset. The offset is the object's
// Transform localPosition x, y in canvas units, so moving an element is moving its transform;
// localScale scales it and localRotation (normally about z) turns it about the pivot.
// An interface object without a RectLayout fills its parent.
// Needs: engine (Transform), UiTree for the geometry.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/widgets/UiRect.h"

namespace vt {

class RectLayout : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100.f, 100.f};  // canvas units

  // Fixed-size element: anchors and pivot at `anchor`, offset from that anchor, given size.
  void Place(Vec2 anchor, Vec2 offset, Vec2 size);
  // Fills the parent minus insets (canvas units); keeps the pivot.
  void Stretch(float left = 0.f, float bottom = 0.f, float right = 0.f, float top = 0.f);

  Vec2 anchoredPosition() const;
  void SetAnchoredPosition(Vec2 p);

  // Current size in canvas units and the local rectangle around the pivot (origin = pivot).
  Vec2 size() const;
  UiRect rect() const;
  // The pivot's position in its canvas's units (origin at the canvas centre, y up). Transform
  // world positions do not include anchors, so code that moves one element onto another's spot
  // (coins flying to a counter) uses these.
  Vec2 canvasPosition() const;
  void SetCanvasPosition(Vec2 p);
};

}  // namespace vt
