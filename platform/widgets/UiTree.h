// UiTree: geometry and traversal of the interface. Resolves where an element sits on its canvas
// (anchors, pivot, size, then the transform's offset, rotation and scale) and visits the visible
// elements of every canvas in drawing order: canvases by sorting order, then the hierarchy depth
// first, later siblings above earlier ones. Groups multiply their opacity and input flags down
// the tree; a scroll list clips what is inside it. Needs: Canvas, RectLayout, CanvasGroup,
// ScrollList.
#pragma once

#include <functional>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/widgets/UiRect.h"

namespace vt {

class Canvas;

struct UiGeometry {
  Canvas* canvas = nullptr;
  Mat4 toCanvas{1.f};  // element-local to canvas units (origin at the canvas centre, y up)
  UiRect rect;         // element-local rectangle (origin at the pivot)
};

struct UiVisit {
  GameObject* object = nullptr;
  const UiGeometry* geometry = nullptr;
  float alpha = 1.f;           // product of the groups' opacities above and on this object
  bool interactable = true;    // every group allows interaction
  bool blocksRaycasts = true;  // every group takes pointer hits
  bool clipped = false;        // inside a clipping scroll list
  UiRect clip;                 // canvas units, valid when clipped
};

class UiTree {
 public:
  // The outermost canvas above (or on) this object; nullptr when it is not interface.
  static Canvas* RootCanvas(const GameObject* obj);
  static bool Resolve(const GameObject* obj, UiGeometry& out);
  static void ChildGeometry(const GameObject* child, const UiGeometry& parent, UiGeometry& out);
  static Vec2 LocalToCanvas(const Mat4& toCanvas, Vec2 p);
  // Inverse of the element's placement in the plane; false when it is squashed flat.
  static bool CanvasToLocal(const Mat4& toCanvas, Vec2 p, Vec2& out);
  static Vec2 CanvasToLocal(const Mat4& toCanvas, Vec2 p);
  // Axis-aligned bounds of a local rectangle on the canvas.
  static UiRect CanvasBounds(const Mat4& toCanvas, const UiRect& local);

  // Active, enabled root canvases, bottom first.
  static std::vector<Canvas*> CanvasesInDrawOrder();
  // Visits every visible element (active, group opacity above 0) in drawing order.
  static void Walk(const std::function<void(const UiVisit&)>& fn);
};

}  // namespace vt
