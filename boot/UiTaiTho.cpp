/*
 * Lowers its object by kShift, once, when the safe area differs from the full screen.
 */
#include "boot/UiTaiTho.h"

#include "platform/device/Screen.h"
#include "platform/engine/GameObject.h"

void UiTaiTho::Start() {
  if (isShifted) return;
  isShifted = true;
  if (vt::Screen::safeArea() == vt::Screen::fullRect()) return;
  transform().localPosition.y -= kShift;
}
