// UiScreen: the screen size in pixels as the interface sees it (canvas scaling, hit testing and
// the renderer's frame size). A provider hook lets the app hand over the device module's screen;
// without one the size is whatever SetSize last stored (540 x 960 at start, a portrait phone).
// Needs: nothing. Main thread only.
#pragma once

#include <functional>

namespace vt {

class UiScreen {
 public:
  static constexpr int kDefaultWidth = 540;
  static constexpr int kDefaultHeight = 960;

  static int width();
  static int height();
  // Stores a size; ignored for values below 1. Used when no provider is set.
  static void SetSize(int width, int height);
  // When set, width() and height() ask it instead (e.g. the device module's Screen).
  static inline std::function<void(int& width, int& height)> provider;
  // Back to 540 x 960 and no provider (tests).
  static void Reset();

 private:
  static inline int width_ = kDefaultWidth;
  static inline int height_ = kDefaultHeight;
};

}  // namespace vt
