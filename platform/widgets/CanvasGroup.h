// CanvasGroup: opacity and input switches for a whole interface subtree. Opacities multiply down
// the tree; a group at opacity 0 hides its subtree, which then neither draws nor takes clicks.
// `interactable` false keeps buttons inside from responding (they still cover what is below);
// `blocksRaycasts` false lets the pointer pass through the subtree. Needs: engine.
#pragma once

#include "platform/engine/Component.h"

namespace vt {

class CanvasGroup : public Component {
 public:
  float alpha = 1.f;  // 0..1
  bool interactable = true;
  bool blocksRaycasts = true;

  // A fading screen's "takes input" switch is both flags together.
  void SetTakesInput(bool on) { interactable = blocksRaycasts = on; }
  bool takesInput() const { return interactable && blocksRaycasts; }
};

}  // namespace vt
