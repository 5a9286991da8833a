/*
 * Places interface elements, either relative to their anchors or at a point in canvas space. The
 * offset is stored in the transform's x and y, while size and canvas position are asked of UiTree
 * on each call. When UiTree cannot resolve the object, the results come from the element's own
 * fields instead.
 */
#include "platform/widgets/RectLayout.h"

#include "platform/engine/GameObject.h"
#include "platform/widgets/UiTree.h"

namespace vt {

void RectLayout::Place(Vec2 anchor, Vec2 offset, Vec2 size) {
  anchorMin = anchorMax = anchor;
  pivot = anchor;
  sizeDelta = size;
  SetAnchoredPosition(offset);
}

void RectLayout::Stretch(float left, float bottom, float right, float top) {
  anchorMin = Vec2(0.f);
  anchorMax = Vec2(1.f);
  sizeDelta = Vec2(-(left + right), -(bottom + top));
  // Moves the pivot so that the edges land on the insets: left 20, right 10 and pivot 0.5 give an
  // offset of 5 with a width delta of -30.
  SetAnchoredPosition(
      Vec2(left * (1.f - pivot.x) - right * pivot.x, bottom * (1.f - pivot.y) - top * pivot.y));
}

Vec2 RectLayout::anchoredPosition() const {
  return Vec2(transform().localPosition.x, transform().localPosition.y);
}

void RectLayout::SetAnchoredPosition(Vec2 p) {
  transform().localPosition.x = p.x;
  transform().localPosition.y = p.y;
}

Vec2 RectLayout::size() const { return rect().size(); }

UiRect RectLayout::rect() const {
  UiGeometry g;
  if (UiTree::Resolve(gameObject, g)) return g.rect;
  // Not under a canvas: the size is sizeDelta alone.
  return UiRect{-pivot * sizeDelta, (Vec2(1.f) - pivot) * sizeDelta};
}

Vec2 RectLayout::canvasPosition() const {
  UiGeometry g;
  if (!UiTree::Resolve(gameObject, g)) return anchoredPosition();
  Vec4 p = g.toCanvas * Vec4(0.f, 0.f, 0.f, 1.f);
  return Vec2(p.x, p.y);
}

void RectLayout::SetCanvasPosition(Vec2 p) {
  UiGeometry g;
  if (!UiTree::Resolve(gameObject, g)) {
    SetAnchoredPosition(p);
    return;
  }
  Vec4 now = g.toCanvas * Vec4(0.f, 0.f, 0.f, 1.f);
  // The offset from the anchors lives in the parent's space; map the canvas move into it.
  UiGeometry pg;
  Vec2 delta = p - Vec2(now.x, now.y);
  if (gameObject->parent() && UiTree::Resolve(gameObject->parent(), pg)) {
    // Subtracting two mapped points cancels the parent's translation, so delta keeps just its
    // rotation and scale.
    Vec2 a = UiTree::CanvasToLocal(pg.toCanvas, Vec2(now.x, now.y));
    Vec2 b = UiTree::CanvasToLocal(pg.toCanvas, p);
    delta = b - a;
  }
  SetAnchoredPosition(anchoredPosition() + delta);
}

}  // namespace vt
