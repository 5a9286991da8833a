// Screen: the screen size in pixels and the safe area (the part not cut by notches or rounded
// corners). Desktop and headless runs simulate phones and tablets through --screen WxH and
// --safe-area X,Y,W,H; without them the size follows the window and the safe area is the whole
// screen. Needs: nothing. Main thread only.
#pragma once

#include <string>
#include <string_view>

namespace vt {

// A rectangle in screen pixels; x, y is the corner at the origin of screen coordinates.
struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const ScreenRect&) const = default;
};

class Screen {
 public:
  // Size used before any window reports one (headless without --screen): a 9:16 phone.
  static constexpr int kDefaultWidth = 1080;
  static constexpr int kDefaultHeight = 1920;
  static constexpr int kMaxSide = 16384;

  static int width();
  static int height();
  // The safe area; the full screen rect (0, 0, width, height) unless --safe-area set one.
  static ScreenRect safeArea();
  static ScreenRect fullRect() { return {0, 0, width(), height()}; }

  // Applies the command-line options; an empty string means the option was not given.
  // On a malformed value nothing changes and the message says what form is expected.
  static bool Configure(std::string_view screenOption, std::string_view safeAreaOption,
                        std::string* error);

  // Called by the window backend at start and on every resize. A size set by --screen wins
  // (the window then only shows a scaled picture of the simulated screen).
  static void SetWindowSize(int width, int height);

  // "WxH" with 1 <= W, H <= kMaxSide.
  static bool ParseSize(std::string_view text, int& width, int& height);
  // "X,Y,W,H" with X, Y >= 0 and W, H >= 1.
  static bool ParseRect(std::string_view text, ScreenRect& rect);

  // Back to the defaults: no options, default window size (tests).
  static void Reset();
};

}  // namespace vt
