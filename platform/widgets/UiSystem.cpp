/*
 * Turns pointer, wheel and key state into clicks, list scrolling and keyboard focus, and the
 * element tree into quads. Step runs a frame in a fixed order: layouts, loss of focus, press,
 * drag, release, wheel and page keys, then coasting. Pointer decisions combine Raycast with a
 * climb from the hit object to its nearest enabled Button or ScrollList. The static pointers
 * pressed_, focused_ and scroll_ carry a gesture or focus across frames, and OnObjectDestroyed
 * drops them when their objects go. BuildDrawList reads the same state to tint buttons and to
 * frame the focused one.
 */
#include "platform/widgets/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/Graphic.h"
#include "platform/widgets/RectLayout.h"
#include "platform/widgets/RecycledList.h"
#include "platform/widgets/ScrollList.h"
#include "platform/widgets/UiDrawList.h"
#include "platform/widgets/UiTree.h"
#include "platform/widgets/VerticalLayout.h"

namespace vt {

namespace {

// Climbs from the object to the nearest enabled list; a disabled one is passed over, so an outer
// list can still take the drag.
ScrollList* ScrollOf(GameObject* obj) {
  for (GameObject* o = obj; o; o = o->parent())
    if (ScrollList* s = o->GetComponent<ScrollList>())
      if (s->enabled()) return s;
  return nullptr;
}

float CanvasScaleOf(const GameObject* obj) {
  Canvas* c = UiTree::RootCanvas(obj);
  return c ? c->scaleFactor() : 1.f;
}

}  // namespace

// The public queries below call this first, so their answers use current positions even when
// objects changed since the last Step.
void UiSystem::UpdateLayouts() {
  for (VerticalLayout* v : VerticalLayout::All())
    if (v->gameObject && v->enabled() && !v->gameObject->isDestroyed()) v->Apply();
  // After the stacks: a recycled list's viewport may be sized by one.
  for (RecycledList* r : RecycledList::All())
    if (r->gameObject && r->isActiveAndEnabled() && !r->gameObject->isDestroyed()) r->Apply();
}

Button* UiSystem::ButtonOf(GameObject* obj) {
  for (GameObject* o = obj; o; o = o->parent())
    if (Button* b = o->GetComponent<Button>())
      if (b->enabled()) return b;
  return nullptr;
}

// The walk is the one BuildDrawList draws in, and it never stops early: each later match
// overwrites `hit`, so the element drawn last, on top, wins.
UiHit UiSystem::Raycast(Vec2 px) {
  UpdateLayouts();
  UiHit hit;
  UiTree::Walk([&](const UiVisit& v) {
    if (!v.blocksRaycasts) return;
    const UiGeometry& g = *v.geometry;
    Graphic* target = nullptr;
    bool isTarget = false;
    for (auto& c : v.object->components()) {
      if (auto* gr = dynamic_cast<Graphic*>(c.get()))
        if (gr->enabled() && gr->raycastTarget) {
          target = gr;
          isTarget = true;
          break;
        }
    }
    // A button with no graphic at all is a target by its rectangle alone. If it has a graphic that
    // does not take raycasts, the object is not a target and the pointer reaches what lies
    // beneath.
    if (!isTarget) {
      Button* b = v.object->GetComponent<Button>();
      bool hasGraphic = v.object->GetComponent<Graphic>() != nullptr;
      isTarget = b && b->enabled() && !hasGraphic;
    }
    if (!isTarget) return;
    // The clip is tested in canvas space and the rectangle in the element's own space, so a
    // rotated or scaled element is hit by its true shape.
    Vec2 cp = g.canvas->ScreenToCanvas(px);
    if (v.clipped && !v.clip.Contains(cp)) return;
    Vec2 local;
    if (!UiTree::CanvasToLocal(g.toCanvas, cp, local) || !g.rect.Contains(local)) return;
    hit.object = v.object;
    hit.graphic = target;
    hit.interactable = v.interactable;
  });
  return hit;
}

bool UiSystem::ScreenBounds(const GameObject* obj, UiRect& px) {
  UpdateLayouts();
  UiGeometry g;
  if (!UiTree::Resolve(obj, g)) return false;
  UiRect b = UiTree::CanvasBounds(g.toCanvas, g.rect);
  px = UiRect{g.canvas->CanvasToScreen(b.min), g.canvas->CanvasToScreen(b.max)};
  return true;
}

bool UiSystem::ScreenCenter(const GameObject* obj, Vec2& px) {
  UpdateLayouts();
  UiGeometry g;
  if (!UiTree::Resolve(obj, g)) return false;
  px = g.canvas->CanvasToScreen(UiTree::LocalToCanvas(g.toCanvas, g.rect.center()));
  return true;
}

Vec2 UiSystem::ScreenCenter(const GameObject* obj) {
  Vec2 p(0.f);
  ScreenCenter(obj, p);
  return p;
}

// Simulates the pointer at the button's centre: a popup over that point, a clip that hides it or a
// non-interactable group makes the answer false.
bool UiSystem::IsClickable(const Button& b) {
  if (!b.gameObject || !b.isActiveAndEnabled() || !b.interactable) return false;
  Vec2 px;
  if (!ScreenCenter(b.gameObject, px)) return false;
  UiHit h = Raycast(px);
  return h && h.interactable && ButtonOf(h.object) == &b;
}

bool UiSystem::IsFocusable(const Button& b) {
  if (!b.gameObject || !b.isActiveAndEnabled() || !b.interactable) return false;
  if (IsClickable(b)) return true;
  // A button scrolled out of view fails the raycast but still qualifies when its list is the
  // reachable one, because MoveFocus can scroll it into view.
  ScrollList* list = ScrollOf(b.gameObject);
  return list && list == ReachableList();
}

void UiSystem::MoveFocus(int step) {
  Engine* engine = Engine::current();
  if (!engine || step == 0) return;
  struct Candidate {
    Button* button;
    std::tuple<int, int, float> key;  // row of the visible place, row of its own place, x
  };
  std::vector<Candidate> all;
  for (Component* c : engine->allComponents()) {
    auto* b = dynamic_cast<Button*>(c);
    Vec2 centre;
    if (!b || !IsFocusable(*b) || !ScreenCenter(b->gameObject, centre)) continue;
    // A row scrolled out of its list sorts at the list's edge, so the order goes through the
    // list before what lies below it on screen.
    float visibleY = centre.y;
    UiRect view;
    if (ScrollList* list = ScrollOf(b->gameObject))
      if (ScreenBounds(list->gameObject, view))
        visibleY = std::clamp(visibleY, view.min.y, view.max.y);
    // Rows are 8 pixels high and negated so that higher places sort first: y = 805 and y = 801
    // both give -100, ahead of y = 400 with -50. Buttons within one row then sort by x.
    auto row = [](float y) { return -static_cast<int>(std::floor(y / 8.f)); };
    all.push_back({b, {row(visibleY), row(centre.y), centre.x}});
  }
  if (all.empty()) {
    focused_ = nullptr;
    return;
  }
  std::stable_sort(all.begin(), all.end(),
                   [](const Candidate& a, const Candidate& b) { return a.key < b.key; });
  const int n = static_cast<int>(all.size());
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (all[i].button == focused_) at = i;
  // With no current focus, a forward step starts at the first button and a backward one at the
  // last. Adding n before the second remainder keeps the index from going negative: for n = 5, at
  // = 0 and step = -1 it gives 4.
  int next = at < 0 ? (step > 0 ? 0 : n - 1) : ((at + step) % n + n) % n;
  focused_ = all[next].button;
  if (ScrollList* list = ScrollOf(focused_->gameObject)) {
    // Stops any coasting, which would otherwise carry the button out of view again.
    list->velocity = 0.f;
    list->ScrollIntoView(focused_->gameObject);
  }
}

void UiSystem::Step() {
  UpdateLayouts();
  Vec2 pos = Input::mousePosition();
  // A zero delta is replaced by a sixtieth of a second, since the drag speed below divides by dt.
  float dt = Time::unscaledDeltaTime > 0.f ? Time::unscaledDeltaTime : 1.f / 60.f;

  // The mouse takes over from the keyboard; a focus nobody can reach any more is dropped.
  if (focused_ && (Input::GetMouseButtonDown() || !IsFocusable(*focused_))) focused_ = nullptr;

  // One press can arm both a button and the list around it; the distance travelled later decides
  // whether it becomes a click or a drag.
  if (Input::GetMouseButtonDown()) {
    UiHit h = Raycast(pos);
    pressed_ = nullptr;
    Button* b = h ? ButtonOf(h.object) : nullptr;
    if (b && b->interactable && h.interactable) pressed_ = b;
    scroll_ = h ? ScrollOf(h.object) : nullptr;
    if (scroll_ && !h.interactable) scroll_ = nullptr;
    if (scroll_) scroll_->velocity = 0.f;
    pressPos_ = lastPos_ = pos;
    dragging_ = false;
    dragVelocity_ = 0.f;
  }

  if (Input::GetMouseButton() && scroll_) {
    if (!dragging_ && glm::length(pos - pressPos_) > dragThreshold) {
      dragging_ = true;
      scroll_->dragging_ = true;
      pressed_ = nullptr;  // a drag is never a click
    }
    if (dragging_) {
      // Pixels become canvas units: 30 pixels upwards at scale 2 raise the scroll position by 15.
      float delta = (pos.y - lastPos_.y) / CanvasScaleOf(scroll_->gameObject);
      scroll_->SetScrollPosition(scroll_->scrollPosition() + delta);
      // Smoothed so that one jittery last frame does not decide the fling.
      dragVelocity_ = dragVelocity_ * 0.5f + (delta / dt) * 0.5f;
    }
    // Updated before the threshold is passed too, so the first dragged frame moves the list by
    // that frame's travel and not by the whole distance since the press.
    lastPos_ = pos;
  }

  if (Input::GetMouseButtonUp()) {
    Button* b = pressed_;
    // Cleared before Click, so a handler that asks for the pressed button finds none.
    pressed_ = nullptr;
    if (b && !dragging_) {
      // The release must land on the same button as the press; sliding off it before letting go
      // cancels the click.
      UiHit h = Raycast(pos);
      if (h && h.interactable && ButtonOf(h.object) == b && b->interactable &&
          b->isActiveAndEnabled())
        b->Click();
    }
    // Tested after the click, because a handler may destroy the list's object and
    // OnObjectDestroyed then empties scroll_.
    if (scroll_) {
      // Cleared before the coasting loop below, so a fling already moves the list in the frame of
      // the release.
      scroll_->dragging_ = false;
      if (dragging_ && scroll_->inertia) scroll_->velocity = dragVelocity_;
    }
    scroll_ = nullptr;
    dragging_ = false;
  }

  StepWheelAndKeys(pos);

  for (ScrollList* s : ScrollList::All()) {
    if (s->dragging_ || s->velocity == 0.f || !s->isActiveAndEnabled()) continue;
    float before = s->scrollPosition();
    s->SetScrollPosition(before + s->velocity * dt);
    // Raising the rate to dt makes the slowdown independent of the frame rate: with a rate of
    // 0.25, speed halves in half a second whatever the number of frames.
    s->velocity *= std::pow(s->decelerationRate, dt);
    // A position that did not change means the list can go no further, so the remaining speed is
    // discarded.
    if (std::abs(s->velocity) < 5.f || s->scrollPosition() == before) s->velocity = 0.f;
  }
}

// Returns the first active list whose centre raycast lands on something inside it; a list covered
// at its middle is passed over even if its edges show.
ScrollList* UiSystem::ReachableList() {
  for (ScrollList* s : ScrollList::All()) {
    if (!s->isActiveAndEnabled()) continue;
    Vec2 centre;
    if (!ScreenCenter(s->gameObject, centre)) continue;
    UiHit h = Raycast(centre);
    if (h && h.interactable && ScrollOf(h.object) == s) return s;
  }
  return nullptr;
}

void UiSystem::StepWheelAndKeys(Vec2 pointer) {
  const float wheel = Input::wheelDelta();
  const bool pageUp = Input::GetKeyDown("pageup"), pageDown = Input::GetKeyDown("pagedown");
  if (wheel == 0.f && !pageUp && !pageDown) return;
  if (scroll_ && dragging_) return;  // a drag under way owns its list
  ScrollList* list = nullptr;
  if (wheel != 0.f) {
    // The wheel scrolls the list under the mouse, else the one the player sees on top.
    UiHit h = Raycast(pointer);
    if (h && h.interactable) list = ScrollOf(h.object);
  }
  if (!list) list = ReachableList();
  if (!list) return;
  UiRect bounds;
  float page = 0.f;
  if (ScreenBounds(list->gameObject, bounds))
    page = bounds.height() / CanvasScaleOf(list->gameObject);
  // A positive wheel value lowers the scroll position, while Page Down raises it. For a list 800
  // pixels high at scale 2, a page is 400 units and Page Down moves 360.
  float delta = -wheel * wheelStep;
  if (pageDown) delta += page * 0.9f;
  if (pageUp) delta -= page * 0.9f;
  list->velocity = 0.f;
  list->SetScrollPosition(list->scrollPosition() + delta);
}

void UiSystem::OnObjectDestroyed(GameObject* obj) {
  if (pressed_ && pressed_->gameObject == obj) pressed_ = nullptr;
  if (focused_ && focused_->gameObject == obj) focused_ = nullptr;
  if (scroll_ && scroll_->gameObject == obj) {
    scroll_ = nullptr;
    dragging_ = false;
  }
}

// pressPos_ and lastPos_ can keep old values, because a press writes both before a drag reads
// them.
void UiSystem::Reset() {
  pressed_ = nullptr;
  focused_ = nullptr;
  scroll_ = nullptr;
  dragging_ = false;
  dragVelocity_ = 0.f;
}

void UiSystem::BuildDrawList(UiDrawList& out) {
  UpdateLayouts();
  out.Clear();
  Canvas* lastCanvas = nullptr;
  Mat4 toScreen(1.f);
  float ppu = 1.f;
  UiRect lastClip;
  int lastClipIndex = -1;
  UiTree::Walk([&](const UiVisit& v) {
    const UiGeometry& g = *v.geometry;
    // The matrix, scale and remembered clip belong to one canvas, so they are renewed when the
    // walk enters another.
    if (g.canvas != lastCanvas) {
      lastCanvas = g.canvas;
      toScreen = g.canvas->canvasToScreenMatrix();
      ppu = g.canvas->scaleFactor();
      lastClipIndex = -1;
    }
    int clip = -1;
    if (v.clipped) {
      UiRect px{g.canvas->CanvasToScreen(v.clip.min), g.canvas->CanvasToScreen(v.clip.max)};
      // Consecutive elements with an equal pixel clip share one entry, which keeps the clip list
      // short and gives their quads the same index.
      if (lastClipIndex >= 0 && px == lastClip) {
        clip = lastClipIndex;
      } else {
        out.clips.push_back(px);
        clip = lastClipIndex = static_cast<int>(out.clips.size()) - 1;
        lastClip = px;
      }
    }
    for (auto& c : v.object->components()) {
      auto* gr = dynamic_cast<Graphic*>(c.get());
      if (!gr || !gr->enabled()) continue;
      UiPaintContext ctx;
      ctx.out = &out;
      ctx.toScreen = toScreen * g.toCanvas;
      ctx.rect = g.rect;
      ctx.alpha = v.alpha;
      // Text is rasterized at the canvas scale, not the element's: a popup scaling in would
      // otherwise rasterize its labels again every frame of the animation.
      ctx.pixelsPerUnit = ppu;
      ctx.clip = clip;
      // A held button's tint takes precedence over the focus tint. Without a targetGraphic, every
      // enabled graphic on the button's own object is tinted.
      if (pressed_ && !dragging_) {
        bool isTarget = pressed_->targetGraphic ? pressed_->targetGraphic == gr
                                                : gr->gameObject == pressed_->gameObject;
        if (isTarget) ctx.tint = pressed_->pressedTint;
      } else if (focused_) {
        bool isTarget = focused_->targetGraphic ? focused_->targetGraphic == gr
                                                : gr->gameObject == focused_->gameObject;
        if (isTarget) ctx.tint = focusTint;
      }
      gr->Paint(ctx);
    }
    if (focused_ && v.object == focused_->gameObject) {
      // The focus ring: a bright frame just outside the button, above it and below whatever is
      // drawn later (a popup covers it like it covers the button).
      UiPaintContext ctx;
      ctx.out = &out;
      ctx.toScreen = toScreen * g.toCanvas;
      ctx.alpha = v.alpha;
      ctx.clip = clip;
      const UiRect r = g.rect;
      const float t = focusRingWidth, o = focusRingWidth;  // thickness, distance outside
      const UiRect uv{Vec2(0.f), Vec2(1.f)};
      // The bottom and top bars span the full width with the corners, and the side bars fit
      // between them, so no corner is drawn twice. For a 100 by 40 rectangle at the origin and
      // width 6, the bottom bar runs from x = -12 to 112 and y = -12 to -6.
      const UiRect edges[4] = {
          {Vec2(r.min.x - o - t, r.min.y - o - t), Vec2(r.max.x + o + t, r.min.y - o)},
          {Vec2(r.min.x - o - t, r.max.y + o), Vec2(r.max.x + o + t, r.max.y + o + t)},
          {Vec2(r.min.x - o - t, r.min.y - o), Vec2(r.min.x - o, r.max.y + o)},
          {Vec2(r.max.x + o, r.min.y - o), Vec2(r.max.x + o + t, r.max.y + o)},
      };
      for (const UiRect& e : edges) ctx.AddQuad(e, uv, focusRingColor, nullptr);
    }
  });
}

}  // namespace vt
