// AppIcon: the game's icon, drawn by code in the same neon style as the interface (no art
// files): a rounded dark tile looking down the glowing tube, rings shrinking towards the far
// end, with balls and a red obstacle on the way. Shapes scale with the size, so every hicolor
// size (16 to 512 pixels) is drawn sharp rather than resampled. Used for the window's icon and by
// `velotunnel --write-icons` for the installed icon files, and by
// `velotunnel --write-web-icons` for the page's install icons. Works without a display.
// Needs: PixelCanvas, NeonPalette.
#pragma once

#include "platform/widgets/Sprite.h"

namespace vt {

class AppIcon {
 public:
  // The icon, `size` x `size` pixels (clamped to 8..1024).
  static SpritePtr Draw(int size);
  // The same design for a launcher that cuts icons to its own shape: opaque to the corners,
  // the drawing inside the middle 80 % (the part every mask keeps).
  static SpritePtr DrawMaskable(int size);

 private:
  static SpritePtr Paint(int size, bool fullBleed);
};

}  // namespace vt
