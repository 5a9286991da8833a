#include "ui/KeyboardControl.h"

#include "platform/adsdk/AdNetwork.h"
#include "platform/input/Input.h"
#include "platform/services/Services.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/UiSystem.h"
#include "ui/PauseMenu.h"

bool KeyboardControl::PressFirst(const std::vector<vt::Button*>& buttons) {
  for (vt::Button* b : buttons) {
    if (b && b->interactable && vt::UiSystem::IsClickable(*b)) {
      b->Click();
      return true;
    }
  }
  return false;
}

void KeyboardControl::Update() {
  using vt::Input;
  PauseMenu* pause = PauseMenu::instance;
  if (Input::GetKeyDown("escape")) {
    // A full-screen ad covers every button: the key is the ad's, as a phone's back key is.
    vt::AdNetwork* ads = vt::Services::ads;
    if (ads && ads->OnBackKey()) {
    } else if (!PressFirst(lstEscape) && pause) {
      pause->Toggle();
    }
  } else if (Input::GetKeyDown("p")) {
    if (pause) pause->Toggle();
  }
  if (Input::GetKeyDown("tab") || Input::GetKeyDown("down")) vt::UiSystem::MoveFocus(1);
  if (Input::GetKeyDown("up")) vt::UiSystem::MoveFocus(-1);
  if (Input::GetKeyDown("space") || Input::GetKeyDown("return")) {
    vt::Button* focused = vt::UiSystem::focusedButton();
    if (focused && vt::UiSystem::IsFocusable(*focused)) {
      // Scrolled into view when it got the focus; pressed like a click would press it.
      focused->Click();
    } else {
      PressFirst(lstConfirm);
    }
  }
}
