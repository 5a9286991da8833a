// DesktopWindow: what the game does with a desktop window beyond drawing into it. The game keeps
// its portrait shape in any window: every window size becomes the largest portrait frame that
// fits (the window letterboxes or pillarboxes it), so a wide window never lays the menu out
// landscape. F11 and Alt+Enter toggle fullscreen; the window's size is remembered between runs
// under its own saved keys. Headless, the same frame fitting answers the driver's `resize`, so
// scripts see the picture a window of that size would show.
// As an EngineSystem it reads this frame's keys in step 1: add it in slot Input after Input.
// Needs: Window (may be null), the key-value store, device Screen. Main thread only.
#pragma once

#include <string>

#include "platform/engine/Engine.h"

namespace vt {

class KeyValueStore;
class Window;

class DesktopWindow : public EngineSystem {
 public:
  // Saved keys of the remembered window size, in screen points.
  static constexpr const char* kKeyWidth = "KEY_WINDOW_WIDTH";
  static constexpr const char* kKeyHeight = "KEY_WINDOW_HEIGHT";
  static constexpr int kMinSide = 160;  // smaller remembered sizes are ignored
  static constexpr int kMaxSide = 8192;

  // `fixedFrame`: the screen was given on the command line (--screen) and never follows the
  // window. aspectW:aspectH is the portrait shape every window size is fitted to.
  DesktopWindow(Window* window, KeyValueStore* prefs, bool fixedFrame, int aspectW, int aspectH);

  // The window, once it is open (null: headless).
  void Attach(Window* window) { window_ = window; }

  // The size a window opens with: the remembered one, else the given default.
  static void LoadOpeningSize(KeyValueStore* prefs, int& width, int& height);

  // A new window (or simulated window) size in pixels: the frame follows it.
  void OnWindowSize(int width, int height);
  // The driver's `resize W H`: the window, or headless the simulated one. "" = done.
  std::string Resize(int width, int height);
  // Stores the window's size outside fullscreen for the next start (not when --screen chose it).
  void Remember();

  void Step() override;

 private:
  Window* window_;
  KeyValueStore* prefs_;
  bool fixedFrame_;
  int aspectW_, aspectH_;
};

}  // namespace vt
