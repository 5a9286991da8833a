// TextLayout: places a label's rich-text spans on lines, in interface units, measured with the
// label's fonts: greedy word wrap when a width is given, inline sprites sized from the current
// font size, per-line horizontal alignment. Coordinates run from the block's top-left corner,
// x to the right and y downwards. Needs: RichText, FontLibrary, SpriteSet.
#pragma once

#include <string>
#include <vector>

#include "platform/widgets/RichText.h"
#include "platform/widgets/SpriteSet.h"

namespace vt {

enum class TextAlign { Left, Center, Right };
enum class TextVAlign { Top, Middle, Bottom };

struct TextItem {
  RichSpan::Kind kind = RichSpan::Kind::Text;  // Text or Sprite
  std::string text;
  int spriteIndex = -1;
  float size = 0.f;  // font size, interface units
  bool bold = false;
  bool hasColor = false;
  Color color;
  // Box of the item from the block's top-left, y down: the glyph run's full height (ascent +
  // descent) for text, the picture for sprites.
  float x = 0.f, y = 0.f, width = 0.f, height = 0.f;
  int line = 0;
};

struct TextLine {
  float width = 0.f;
  float top = 0.f;  // y of the line's top in the block
  float height = 0.f;
  float baseline = 0.f;  // y of the baseline in the block
};

class TextLayout {
 public:
  std::vector<TextItem> items;
  std::vector<TextLine> lines;
  float width = 0.f;   // widest line
  float height = 0.f;  // all lines

  struct Options {
    float boxWidth = 0.f;  // width the lines are aligned in; 0: the widest line
    bool wrap = false;     // break lines between words to fit boxWidth
    TextAlign align = TextAlign::Left;
    float lineSpacing = 1.f;   // multiplier of the natural line height
    float spriteScale = 1.1f;  // inline sprite height as a multiple of the font size
  };

  static TextLayout Build(const std::vector<RichSpan>& spans, const SpriteSet* sprites,
                          const Options& options);
};

}  // namespace vt
