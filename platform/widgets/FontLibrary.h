// FontLibrary: the interface's fonts through SDL2_ttf. The files are found through fontconfig
// ("DejaVu Sans" and its bold face) unless a setting names others; opened faces are cached per
// pixel size. Measuring and rasterizing need no display or GL context, so headless layout and
// the sprite generators use the same metrics as the screen.
// Needs: SDL2_ttf, fontconfig. Main thread only.
#pragma once

#include <string>

#include "platform/widgets/Sprite.h"

namespace vt {

struct FontMetrics {
  float ascent = 0.f;    // pixels above the baseline
  float descent = 0.f;   // pixels below the baseline (positive)
  float lineSkip = 0.f;  // pixels from one baseline to the next
};

class FontLibrary {
 public:
  static constexpr int kMinSize = 1;
  static constexpr int kMaxSize = 512;

  // Overrides the font files (a setting); empty strings go back to the fontconfig defaults.
  static void SetFontFiles(const std::string& regular, const std::string& bold);
  static std::string FontFile(bool bold);
  // True when a face could be opened; without one labels measure as zero and draw nothing.
  static bool available();

  static FontMetrics Metrics(int pixelSize, bool bold);
  // Advance width of a UTF-8 run in pixels at this size.
  static float MeasureWidth(const std::string& utf8, int pixelSize, bool bold);
  // White glyphs with coverage in alpha; a 1 x 1 transparent sprite for empty text.
  static SpritePtr Rasterize(const std::string& utf8, int pixelSize, bool bold);

  // Closes every face (tests; the app lets process exit do it).
  static void Shutdown();
};

}  // namespace vt
