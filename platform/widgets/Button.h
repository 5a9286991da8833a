// Button: calls its listeners when clicked. A click is a press and a release over the same
// button, where "over" means the button is what the pointer hits there: it is visible (active,
// every group above it at opacity > 0), its groups take input, nothing that is a pointer target
// is drawn above it at that point, and no scroll drag began in between. The hit area is the
// button's own graphic or its children's (a button without a graphic uses its rectangle).
// UiSystem delivers the clicks. Needs: engine.
#pragma once

#include <functional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace vt {

class Graphic;

class Button : public Component {
 public:
  std::vector<std::function<void()>> onClick;
  bool interactable = true;
  Graphic* targetGraphic = nullptr;  // tinted while held; nullptr: the graphic on this object
  Color pressedTint{0.75f, 0.75f, 0.8f, 1.f};

  void AddListener(std::function<void()> fn) { onClick.push_back(std::move(fn)); }
  void RemoveAllListeners() { onClick.clear(); }
  // Runs the listeners in order (a copy, so a listener may change the list).
  void Click();
};

}  // namespace vt
