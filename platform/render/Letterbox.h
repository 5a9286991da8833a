// Letterbox: how the game's portrait frame sits in a window of any size or shape. The frame keeps
// its aspect and takes the largest scale that fits; bars fill the rest (left and right in a wide
// window, top and bottom in a tall one). The window's presentation and the mapping of the mouse
// into the frame both go through Place, so a click lands on what is drawn under it.
// Needs: nothing. Header-only.
#pragma once

#include <algorithm>
#include <cmath>

#include "platform/engine/Math.h"

namespace vt::Letterbox {

// Where a fw x fh frame is drawn inside a ww x wh window (pixels, bottom-left origin).
struct Placement {
  float x = 0.f, y = 0.f;     // lower-left corner of the frame in the window
  float scale = 1.f;          // window pixels per frame pixel
  int width = 0, height = 0;  // drawn size in window pixels
};

inline Placement Place(int fw, int fh, int ww, int wh) {
  Placement p;
  if (fw < 1 || fh < 1 || ww < 1 || wh < 1) return p;
  p.scale = std::min(static_cast<float>(ww) / fw, static_cast<float>(wh) / fh);
  p.width = std::max(1, static_cast<int>(std::lround(fw * p.scale)));
  p.height = std::max(1, static_cast<int>(std::lround(fh * p.scale)));
  p.x = static_cast<float>((ww - p.width) / 2);
  p.y = static_cast<float>((wh - p.height) / 2);
  return p;
}

// The window to open for a w x h size asked for (--screen, a remembered size) on a display whose
// usable area is uw x uh: the size itself when it fits, else the largest of the same shape that
// does. Cutting one side alone would squash a phone's screen into another shape.
inline void FitWindow(int uw, int uh, int& w, int& h) {
  w = std::max(1, w);
  h = std::max(1, h);
  if (uw < 1 || uh < 1 || (w <= uw && h <= uh)) return;
  const double scale = std::min(static_cast<double>(uw) / w, static_cast<double>(uh) / h);
  w = std::max(1, static_cast<int>(std::floor(w * scale)));
  h = std::max(1, static_cast<int>(std::floor(h * scale)));
}

// A window point (pixels, top-left origin, as mouse events give it) in frame pixels with the
// bottom-left origin the input uses. Points on the bars land outside 0..fw / 0..fh.
inline Vec2 WindowToFrame(Vec2 windowPx, int fw, int fh, int ww, int wh) {
  Placement p = Place(fw, fh, ww, wh);
  if (p.scale <= 0.f) return windowPx;
  const float fromBottom = static_cast<float>(wh) - windowPx.y;
  return Vec2((windowPx.x - p.x) / p.scale, (fromBottom - p.y) / p.scale);
}

// The frame size to render for a window: the aspect aw:ah (the game's portrait shape) at the
// largest size that fits, so the frame is drawn one to one and only the bars are left over.
inline void FitFrame(int ww, int wh, int aw, int ah, int& fw, int& fh) {
  if (ww < 1 || wh < 1 || aw < 1 || ah < 1) {
    fw = std::max(1, aw);
    fh = std::max(1, ah);
    return;
  }
  const double scale = std::min(static_cast<double>(ww) / aw, static_cast<double>(wh) / ah);
  fw = std::clamp(static_cast<int>(std::floor(aw * scale + 1e-6)), 1, ww);
  fh = std::clamp(static_cast<int>(std::floor(ah * scale + 1e-6)), 1, wh);
}

}  // namespace vt::Letterbox
