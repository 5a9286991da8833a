#include "boot/UiTaiTho.h"

#include "platform/device/Screen.h"
#include "platform/engine/GameObject.h"

void UiTaiTho::Start() {
  if (isShifted) return;
  isShifted = true;
  if (Screen::safeArea() == Screen::fullRect()) return;
  transform().localPosition.y -= kShift;
}
