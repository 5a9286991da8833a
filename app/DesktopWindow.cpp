/*
 * Fits window sizes to the game's shape and passes the result to Screen. With a window, Resize
 * only asks the window to change, and App's onResize callback brings the new size to OnWindowSize;
 * without one, Resize calls OnWindowSize directly. App calls LoadOpeningSize before opening the
 * window and Remember after the loop ends.
 */
#include "app/DesktopWindow.h"

#include "platform/device/Screen.h"
#include "platform/input/Input.h"
#include "platform/render/Letterbox.h"
#include "platform/render/Window.h"
#include "platform/storage/KeyValueStore.h"

namespace vt {

DesktopWindow::DesktopWindow(Window* window, KeyValueStore* prefs, bool fixedFrame, int aspectW,
                             int aspectH)
    : window_(window),
      prefs_(prefs),
      fixedFrame_(fixedFrame),
      aspectW_(aspectW),
      aspectH_(aspectH) {}

void DesktopWindow::LoadOpeningSize(KeyValueStore* prefs, int& width, int& height) {
  if (!prefs) return;
  const int w = prefs->GetInt(kKeyWidth, 0), h = prefs->GetInt(kKeyHeight, 0);
  // A missing key reads as 0 and fails the minimum. Both sides are checked before either is
  // written, so a stored 800 x 100 leaves the caller's defaults whole.
  if (w < kMinSide || h < kMinSide || w > kMaxSide || h > kMaxSide) return;
  width = w;
  height = h;
}

void DesktopWindow::OnWindowSize(int width, int height) {
  if (fixedFrame_ || width < 1 || height < 1) return;  // minimised windows report 0 x 0
  int fw = 0, fh = 0;
  Letterbox::FitFrame(width, height, aspectW_, aspectH_, fw, fh);
  Screen::SetWindowSize(fw, fh);
}

std::string DesktopWindow::Resize(int width, int height) {
  if (window_) {
    if (window_->fullscreen()) return "the window is fullscreen (F11 leaves it)";
    window_->Resize(width, height);
    return {};
  }
  OnWindowSize(width, height);
  return {};
}

void DesktopWindow::Remember() {
  if (!window_ || !prefs_ || fixedFrame_) return;
  int w = 0, h = 0;
  window_->GetWindowedSize(w, h);
  if (w < kMinSide || h < kMinSide || w > kMaxSide || h > kMaxSide) return;
  prefs_->SetInt(kKeyWidth, w);
  prefs_->SetInt(kKeyHeight, h);
}

void DesktopWindow::Step() {
  if (!window_) return;
  // One condition covers both shortcuts, so pressing them in the same frame toggles once.
  if (Input::GetKeyDown("f11") || Input::GetKeyDown("alt+return"))
    window_->SetFullscreen(!window_->fullscreen());
}

}  // namespace vt
