/*
 * Keeps a content rectangle's local y within the range its viewport can scroll. Position is read
 * straight from the content's transform, and SetScrollPosition clamps it against heights resolved
 * through UiTree. Live lists enter a shared registry of raw pointers on construction and leave it
 * on destruction.
 */
#include "platform/widgets/ScrollList.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/widgets/RectLayout.h"
#include "platform/widgets/UiTree.h"

namespace vt {

namespace {
std::vector<ScrollList*>& Registry() {
  static std::vector<ScrollList*> r;
  return r;
}
}  // namespace

ScrollList::ScrollList() { Registry().push_back(this); }

ScrollList::~ScrollList() {
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

const std::vector<ScrollList*>& ScrollList::All() { return Registry(); }

float ScrollList::scrollPosition() const {
  return content ? content->transform().localPosition.y : 0.f;
}

float ScrollList::maxScroll() const {
  if (!content || !gameObject) return 0.f;
  UiGeometry vg, cg;
  // An unresolved rectangle gives a range of 0, so SetScrollPosition then puts the content at the
  // top.
  if (!UiTree::Resolve(gameObject, vg) || !UiTree::Resolve(content->gameObject, cg)) return 0.f;
  return std::max(0.f, cg.rect.height() - vg.rect.height());
}

void ScrollList::SetScrollPosition(float y) {
  if (!content) return;
  content->transform().localPosition.y = std::clamp(y, 0.f, maxScroll());
}

void ScrollList::ScrollIntoView(const GameObject* child) {
  if (!content || !child) return;
  UiGeometry vg, g;
  if (!UiTree::Resolve(gameObject, vg) || !UiTree::Resolve(child, g)) return;
  UiRect view = UiTree::CanvasBounds(vg.toCanvas, vg.rect);
  UiRect item = UiTree::CanvasBounds(g.toCanvas, g.rect);
  // Canvas y points up: an item ending 50 units below the view's lower edge raises the scroll
  // position by 50.
  float y = scrollPosition();
  if (item.max.y > view.max.y)
    y -= item.max.y - view.max.y;  // above: move content down
  else if (item.min.y < view.min.y)
    y += view.min.y - item.min.y;
  SetScrollPosition(y);
}

}  // namespace vt
