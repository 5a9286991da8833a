/*
 * Opens and closes a popup through two tweens, one on the panel's scale and one on the group's
 * opacity. Both directions kill the earlier tweens on a target before starting their own, so quick
 * open and close presses cannot fight over it. Either reference may be null, and that part is then
 * skipped.
 */
#include "ui/ShowPopup.h"

#include "audio/SfxManager.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/widgets/CanvasGroup.h"

namespace {

vt::Tween FadeGroup(vt::CanvasGroup& group, float to, float duration) {
  return vt::Tweens::To<float>([&group] { return group.alpha; },
                               [&group](float a) { group.alpha = a; }, to, duration, &group,
                               group.gameObject);
}

}  // namespace

void ShowPopup::ShowPopupNoSound() {
  gameObject->SetActive(true);
  // A close (or an open) still waiting for its tween step would otherwise land on top of this
  // opening and leave the panel at scale 0.
  if (Popup) {
    vt::Tweens::Kill(Popup);
    vt::DOScale(*Popup, vt::Vec3(1.f), timeShow).From(vt::Vec3(0.f)).SetEase(vt::Ease::Linear);
  }
  if (canvasG) {
    vt::Tweens::Kill(canvasG);
    // The callback captures this local pointer instead of the popup object, as the group is all it
    // needs.
    vt::CanvasGroup* group = canvasG;
    FadeGroup(*group, 1.f, timeShow).From(0.f).SetEase(vt::Ease::Linear).OnComplete([group] {
      group->interactable = true;
    });
  }
}

// Uses zero-length tweens to set the closed values, then deactivates the object last.
void ShowPopup::HidePopupNoSound() {
  if (Popup) {
    vt::Tweens::Kill(Popup);
    vt::DOScale(*Popup, vt::Vec3(0.f), 0.f);
  }
  if (canvasG) {
    vt::Tweens::Kill(canvasG);
    FadeGroup(*canvasG, 0.f, 0.f);
  }
  gameObject->SetActive(false);
}

void ShowPopup::ShowPopup_Click() {
  if (SfxManager::instance) SfxManager::instance->SFX_Click();
  ShowPopupNoSound();
}

void ShowPopup::HidePopup_Click() {
  if (SfxManager::instance) SfxManager::instance->SFX_Click();
  HidePopupNoSound();
}
