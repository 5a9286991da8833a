/*
 * Awake tests the screen's shape once and, for a tablet, sets the shared flag even without a
 * Canvas.
 */
#include "boot/UiTablet.h"

#include "platform/device/Log.h"
#include "platform/device/Screen.h"
#include "platform/engine/GameObject.h"
#include "platform/widgets/Canvas.h"

bool UiTablet::IsTabletShape(int width, int height) {
  if (width <= 0) return false;
  // The limit is inclusive: 1200 by 1920 gives 1.6, a tablet; 1080 by 1920 does not.
  return static_cast<float>(height) / static_cast<float>(width) <= kTabletRatio;
}

void UiTablet::Awake() {
  if (!IsTabletShape(vt::Screen::width(), vt::Screen::height())) return;
  isTablet = true;
  if (auto* canvas = gameObject->GetComponent<vt::Canvas>())
    canvas->matchWidthOrHeight = 1.f;
  else
    vt::Log::Warn("UiTablet on '" + gameObject->name + "' has no Canvas to adapt");
}
