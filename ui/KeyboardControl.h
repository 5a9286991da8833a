// KeyboardControl: the keys of the desktop game. Escape closes a full-screen ad once its close
// button shows (and does nothing else while one covers the game), the popup on top (a connection
// failure, the promotion, the rating popup, the timing panel) or goes back from the settings panel;
// with none of them open it pauses a run, or resumes a paused one. P pauses and resumes too. Tab
// and Down move the keyboard focus to the next button on screen, Up to the one before (UiSystem
// keeps it). Space and Enter press the focused button, or without one the button the screen on top
// offers first: Resume on the pause panel, the start button of a run, the loading screen's Back
// after a failed download, Replay on the end-game screen. A key presses a button only where a click
// would reach it (shown, in a group that takes input, not covered), so the key always acts on what
// the player sees on top. Steering keys are read by PlayerController and list scrolling keys by the
// interface (UiSystem). Needs: Input keys, widgets (Button, UiSystem); PauseMenu. Main thread only.
#pragma once

#include <vector>

#include "platform/engine/Component.h"

namespace vt {
class Button;
}

class KeyboardControl : public vt::Manager<KeyboardControl> {
 public:
  // Scene references, in the order they are tried; the first that would take a click wins.
  std::vector<vt::Button*> lstEscape;   // close or back buttons of popups and panels
  std::vector<vt::Button*> lstConfirm;  // each screen's first button

  // Clicks the first button of the list that would take a click now; false when none would.
  static bool PressFirst(const std::vector<vt::Button*>& buttons);

  void Update() override;
};
