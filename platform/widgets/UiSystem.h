// UiSystem: the interface's per-frame service. An EngineSystem in slot Interface, after Input, so
// that in frame step 1 it sees this frame's pointer state: it applies the vertical layouts, turns
// pointer presses and releases into button clicks, drags scroll lists and lets them coast, and
// scrolls them by the mouse wheel and Page Up / Page Down. It
// also answers the questions the renderer and the automation driver ask: what is under a screen
// point, whether a button would take a click, where an element's centre is on screen, and the
// interface's draw list for this frame. Works without any window or graphics context.
//
//   engine.Add(std::make_unique<Input>(), Slot::Input);
//   engine.Add(std::make_unique<UiSystem>(), Slot::Interface);
//
// Needs: Input, the widgets. Main thread only; the state is static (one interface per process).
#pragma once

#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"
#include "platform/widgets/UiRect.h"

namespace vt {

class Button;
class Graphic;
class ScrollList;
class UiDrawList;

struct UiHit {
  GameObject* object = nullptr;  // the topmost pointer target
  Graphic* graphic = nullptr;    // its graphic (nullptr for a graphic-less button)
  bool interactable = false;     // every group above it allows interaction
  explicit operator bool() const { return object != nullptr; }
};

class UiSystem : public EngineSystem {
 public:
  static inline float dragThreshold = 10.f;  // pixels of travel before a press becomes a drag
  static inline float wheelStep = 150.f;     // canvas units a list moves per wheel notch

  void Step() override;
  void OnObjectDestroyed(GameObject* obj) override;

  static void UpdateLayouts();
  // Topmost pointer target at a screen point (pixels, bottom-left origin).
  static UiHit Raycast(Vec2 screenPx);
  // The nearest enabled button on the object or above it.
  static Button* ButtonOf(GameObject* obj);
  // Whether a click at the button's screen centre would reach it now.
  static bool IsClickable(const Button& b);
  // Centre of the element's rectangle in screen pixels; false when it is not interface.
  static bool ScreenCenter(const GameObject* obj, Vec2& px);
  static Vec2 ScreenCenter(const GameObject* obj);
  // Screen-pixel bounds of the element's rectangle.
  static bool ScreenBounds(const GameObject* obj, UiRect& px);

  // The frame's interface as quads, canvases in order (see UiDrawList).
  static void BuildDrawList(UiDrawList& out);

  // The button held down right now (drawn tinted), if any.
  static Button* pressedButton() { return pressed_; }

  // Keyboard focus: one button at a time, drawn brightened. MoveFocus steps through the buttons
  // a player can reach now (shown and not covered, or in the list on top even when scrolled out
  // of view: the list scrolls to show it) from the top of the screen down, left to right, and
  // wraps; a step of -1 goes back. A pointer press, or the button becoming unreachable, drops the
  // focus.
  static Button* focusedButton() { return focused_; }
  static void MoveFocus(int step);
  static void ClearFocus() { focused_ = nullptr; }
  // Whether keyboard focus may rest on the button now.
  static bool IsFocusable(const Button& b);
  static inline Color focusTint{1.25f, 1.25f, 1.25f, 1.f};
  static inline Color focusRingColor{1.f, 0.9f, 0.3f, 1.f};  // a warm yellow on the neon blues
  static inline float focusRingWidth = 6.f;                  // canvas units
  static void Reset();
  // The scrolling list a player sees on top (its middle is not covered), if any: the one the
  // wheel away from any list, Page Up and Page Down move.
  static ScrollList* ReachableList();

 private:
  // Wheel notches scroll the list under the pointer; Page Up and Page Down move the reachable
  // list by nine tenths of its height.
  static void StepWheelAndKeys(Vec2 pointer);
  static inline Button* pressed_ = nullptr;
  static inline Button* focused_ = nullptr;
  static inline ScrollList* scroll_ = nullptr;
  static inline Vec2 pressPos_{0.f};
  static inline Vec2 lastPos_{0.f};
  static inline bool dragging_ = false;
  static inline float dragVelocity_ = 0.f;
};

}  // namespace vt
