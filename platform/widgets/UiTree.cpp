/*
 * Computes where elements sit on their canvas and visits the visible ones in drawing order.
 * ChildGeometry is the single placement step: Resolve repeats it down one ancestor chain, while
 * Walk applies it to whole trees through the recursive Visit. Both start from a root rectangle
 * centred on the origin with the canvas size, so the two agree on an element's position. Resolve
 * ignores active state and opacity, which only the traversal checks.
 */
#include "platform/widgets/UiTree.h"

#include <algorithm>

#include "platform/widgets/Canvas.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/RectLayout.h"
#include "platform/widgets/ScrollList.h"

namespace vt {

Canvas* UiTree::RootCanvas(const GameObject* obj) {
  Canvas* found = nullptr;
  for (const GameObject* o = obj; o; o = o->parent())
    if (Canvas* c = o->GetComponent<Canvas>()) found = c;
  return found;
}

// Anchors are fractions of the parent's rectangle, and sizeDelta is added to the span between
// them. In a parent 400 wide, anchors 0 and 1 with sizeDelta -20 give a width of 380; with pivot
// 0.5 the local rectangle runs from -190 to 190.
void UiTree::ChildGeometry(const GameObject* child, const UiGeometry& parent, UiGeometry& out) {
  const UiRect& pr = parent.rect;
  const Transform& t = child->transform;
  Vec2 origin;
  UiRect rect;
  if (const RectLayout* rl = child->GetComponent<RectLayout>()) {
    Vec2 aMin = pr.min + pr.size() * rl->anchorMin;
    Vec2 aMax = pr.min + pr.size() * rl->anchorMax;
    Vec2 size = (aMax - aMin) + rl->sizeDelta;
    Vec2 ref = aMin + (aMax - aMin) * rl->pivot;
    origin = ref + Vec2(t.localPosition.x, t.localPosition.y);
    rect.min = -rl->pivot * size;
    rect.max = (Vec2(1.f) - rl->pivot) * size;
  } else {
    // Without a RectLayout the child takes the parent's full size, centred, and its transform
    // still applies.
    Vec2 size = pr.size();
    origin = pr.center() + Vec2(t.localPosition.x, t.localPosition.y);
    rect.min = -size * 0.5f;
    rect.max = size * 0.5f;
  }
  Mat4 local = glm::translate(Mat4(1.f), Vec3(origin, 0.f)) * glm::mat4_cast(t.localRotation) *
               glm::scale(Mat4(1.f), t.localScale);
  out.canvas = parent.canvas;
  out.toCanvas = parent.toCanvas * local;
  out.rect = rect;
}

bool UiTree::Resolve(const GameObject* obj, UiGeometry& out) {
  if (!obj) return false;
  std::vector<const GameObject*> chain;
  const GameObject* root = nullptr;
  Canvas* canvas = nullptr;
  for (const GameObject* o = obj; o; o = o->parent()) {
    chain.push_back(o);
    if (Canvas* c = o->GetComponent<Canvas>()) {
      canvas = c;
      root = o;
    }
  }
  // The last canvas found is the outermost; ancestors above it are trimmed, as they have no part
  // in the placement.
  if (!canvas) return false;
  while (chain.back() != root) chain.pop_back();
  UiGeometry g;
  g.canvas = canvas;
  Vec2 size = canvas->size();
  g.rect = UiRect{-size * 0.5f, size * 0.5f};
  // Starts at the element just below the root and ends at obj. When obj is the root itself the
  // loop does not run and the canvas rectangle is the answer.
  for (std::size_t i = chain.size() - 1; i-- > 0;) {
    UiGeometry next;
    ChildGeometry(chain[i], g, next);
    g = next;
  }
  out = g;
  return true;
}

Vec2 UiTree::LocalToCanvas(const Mat4& m, Vec2 p) {
  Vec4 r = m * Vec4(p, 0.f, 1.f);
  return Vec2(r.x, r.y);
}

bool UiTree::CanvasToLocal(const Mat4& m, Vec2 p, Vec2& out) {
  // GLM matrices are indexed by column first, so b is the x part of the local y axis. Only the 2 x
  // 2 plane part is inverted, after the translation is removed.
  float a = m[0][0], b = m[1][0], c = m[0][1], d = m[1][1];
  float det = a * d - b * c;
  if (std::abs(det) < 1e-8f) return false;
  float x = p.x - m[3][0], y = p.y - m[3][1];
  out = Vec2((d * x - b * y) / det, (-c * x + a * y) / det);
  return true;
}

Vec2 UiTree::CanvasToLocal(const Mat4& m, Vec2 p) {
  Vec2 out(0.f);
  CanvasToLocal(m, p, out);
  return out;
}

UiRect UiTree::CanvasBounds(const Mat4& m, const UiRect& r) {
  // All four corners are needed because rotation can make any of them the extreme one.
  Vec2 c[4] = {LocalToCanvas(m, r.min), LocalToCanvas(m, Vec2(r.max.x, r.min.y)),
               LocalToCanvas(m, r.max), LocalToCanvas(m, Vec2(r.min.x, r.max.y))};
  UiRect b{c[0], c[0]};
  for (auto& p : c) {
    b.min = glm::min(b.min, p);
    b.max = glm::max(b.max, p);
  }
  return b;
}

std::vector<Canvas*> UiTree::CanvasesInDrawOrder() {
  std::vector<Canvas*> out;
  for (Canvas* c : Canvas::All()) {
    if (!c->gameObject || !c->isActiveAndEnabled()) continue;
    if (RootCanvas(c->gameObject) != c) continue;  // nested canvases draw with their root
    out.push_back(c);
  }
  // Being stable, the sort leaves canvases with equal sortingOrder in the order of Canvas::All().
  std::stable_sort(out.begin(), out.end(),
                   [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

namespace {

// The state is passed by value, so what a group changes reaches its own object and descendants but
// not its siblings. A product of 0 ends the branch, since no child could raise it again.
void Visit(GameObject* obj, const UiGeometry& g, UiVisit state,
           const std::function<void(const UiVisit&)>& fn) {
  for (auto& comp : obj->components()) {
    auto* cg = dynamic_cast<CanvasGroup*>(comp.get());
    if (!cg || !cg->enabled()) continue;
    state.alpha *= Mathf::Clamp01(cg->alpha);
    state.interactable = state.interactable && cg->interactable;
    state.blocksRaycasts = state.blocksRaycasts && cg->blocksRaycasts;
  }
  if (state.alpha <= 0.f) return;
  state.object = obj;
  // Points at the caller's local variable, so a callback must not keep it after returning.
  state.geometry = &g;
  fn(state);
  if (obj->children().empty()) return;
  ScrollList* sl = obj->GetComponent<ScrollList>();
  if (sl && sl->enabled() && sl->clip) {
    // Set after fn has run, so the list's own graphics are not cut by its own clip. Nested lists
    // intersect; disjoint ones give a rectangle without area.
    UiRect b = UiTree::CanvasBounds(g.toCanvas, g.rect);
    state.clip = state.clipped ? state.clip.Intersect(b) : b;
    state.clipped = true;
  }
  // The rows of a scroll list (its content's children) are culled against the viewport: a list
  // of a thousand songs costs what the few rows on screen cost. A row whose rectangle lies
  // outside the viewport by more than a quarter of its size draws and takes nothing anyway.
  bool rows = false;
  if (state.clipped && obj->parent())
    if (ScrollList* owner = obj->parent()->GetComponent<ScrollList>())
      rows = owner->enabled() && owner->clip && owner->content && owner->content->gameObject == obj;
  for (std::size_t i = 0; i < obj->children().size(); ++i) {
    GameObject* ch = obj->children()[i];
    if (!ch->activeSelf() || ch->isDestroyed()) continue;
    UiGeometry cg;
    UiTree::ChildGeometry(ch, g, cg);
    if (rows) {
      UiRect b = UiTree::CanvasBounds(cg.toCanvas, cg.rect);
      // A row 100 units high is kept until its nearest edge is more than 25 beyond the viewport.
      // Skipping it skips its whole subtree.
      Vec2 margin = b.size() * 0.25f;
      if (b.max.y + margin.y < state.clip.min.y || b.min.y - margin.y > state.clip.max.y ||
          b.max.x + margin.x < state.clip.min.x || b.min.x - margin.x > state.clip.max.x)
        continue;
    }
    Visit(ch, cg, state, fn);
  }
}

}  // namespace

void UiTree::Walk(const std::function<void(const UiVisit&)>& fn) {
  for (Canvas* c : CanvasesInDrawOrder()) {
    UiGeometry g;
    g.canvas = c;
    Vec2 size = c->size();
    g.rect = UiRect{-size * 0.5f, size * 0.5f};
    Visit(c->gameObject, g, UiVisit{}, fn);
  }
}

}  // namespace vt
