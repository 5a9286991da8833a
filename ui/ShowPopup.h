// ShowPopup: the open/close behaviour shared by the game's popups (the settings panel, the rating
// popup). Opening shows the object, pops the panel from scale 0 to 1 and fades the popup's group
// in, both over timeShow, and lets the group's buttons take input (CanvasGroup::interactable)
// once the fade is over; during the fade the popup already covers what is behind it. Closing is
// immediate and leaves the input flag set. A popup whose buttons are bound to ShowPopup_Click /
// HidePopup_Click gets the click sound; the NoSound variants are for code (the rating counters open
// their popup silently). Needs: widgets (CanvasGroup), tween, SfxManager. Main thread only.
#pragma once

#include "platform/engine/Component.h"

namespace vt {
class CanvasGroup;
class Transform;
}  // namespace vt

class ShowPopup : public vt::Component {
 public:
  vt::CanvasGroup* canvasG = nullptr;  // the popup's whole visual group, opacity 0..1
  vt::Transform* Popup = nullptr;      // the panel that scales in
  const float timeShow = 0.15f;        // opening animation, seconds

  void ShowPopupNoSound();
  void HidePopupNoSound();
  void ShowPopup_Click();
  void HidePopup_Click();
};
