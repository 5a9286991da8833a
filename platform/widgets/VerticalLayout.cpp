/*
 * Keeps a list of the live layouts, entered by the constructor and left by the destructor, and
 * places children with a cursor that moves down from the parent's top edge.
 */
#include "platform/widgets/VerticalLayout.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/widgets/RectLayout.h"

namespace vt {

namespace {
std::vector<VerticalLayout*>& Registry() {
  static std::vector<VerticalLayout*> r;
  return r;
}
}  // namespace

VerticalLayout::VerticalLayout() { Registry().push_back(this); }

VerticalLayout::~VerticalLayout() {
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

const std::vector<VerticalLayout*>& VerticalLayout::All() { return Registry(); }

void VerticalLayout::Apply() {
  if (!gameObject) return;
  float ax = childAlignment == TextAlign::Left    ? 0.f
             : childAlignment == TextAlign::Right ? 1.f
                                                  : 0.5f;
  float cursor = paddingTop;
  bool any = false;
  for (GameObject* ch : gameObject->children()) {
    if (!ch->activeSelf() || ch->isDestroyed()) continue;
    RectLayout* rl = ch->GetComponent<RectLayout>();
    if (!rl) continue;
    if (any) cursor += spacing;
    any = true;
    rl->anchorMin = rl->anchorMax = Vec2(ax, 1.f);
    // The child's own scale counts, so a row 40 high at scale 0.5 takes up 20.
    Vec2 s = rl->sizeDelta * Vec2(ch->transform.localScale);
    float x = (rl->pivot.x - ax) * s.x;
    // The pivot is what gets placed: with the cursor at 10, height 40 and pivot 0.5, y is -30 and
    // the top edge lies at -10.
    float y = -(cursor + (1.f - rl->pivot.y) * s.y);
    rl->SetAnchoredPosition(Vec2(x, y));
    cursor += s.y;
  }
  cursor += paddingBottom;
  if (fitHeight)
    if (RectLayout* own = gameObject->GetComponent<RectLayout>()) own->sizeDelta.y = cursor;
}

}  // namespace vt
