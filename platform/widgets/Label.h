// Label: a rich-text line or block (see RichText for the tags) laid out inside the element's
// rectangle: horizontal and vertical alignment, optional word wrap, inline sprites from the
// label's sprite set. Text is measured in canvas units and rasterized at screen resolution when
// drawn. Labels are not pointer targets unless raycastTarget is set, so a caption never covers
// its own button. A label can fit its box: a line too wide for it shrinks down to a smallest
// size, and what still does not fit is cut and ends in "…", so it never runs past its box.
// Needs: Graphic, TextLayout, TextCache, SpriteSet.
#pragma once

#include <string>

#include "platform/widgets/Graphic.h"
#include "platform/widgets/SpriteSet.h"
#include "platform/widgets/TextLayout.h"

namespace vt {

class Label : public Graphic {
 public:
  std::string text;
  float fontSize = 36.f;  // canvas units
  bool bold = false;
  TextAlign alignment = TextAlign::Center;
  TextVAlign verticalAlignment = TextVAlign::Middle;
  bool wordWrap = false;
  float lineSpacing = 1.f;
  float spriteScale = 1.1f;  // inline sprite height / font size
  bool richText = true;
  SpriteSetPtr spriteSet;
  // Soft halo behind the glyphs in this colour (alpha 0: none), the neon look for titles.
  Color glowColor{0.f, 0.f, 0.f, 0.f};
  // Fitting the box (labels without word wrap): above 0, a text wider than the element is drawn
  // smaller, never below this size (canvas units), and a line still too wide at it is cut to
  // end in "…".
  // 0: the text is laid out at fontSize whatever its width.
  float minFontSize = 0.f;

  Label() { raycastTarget = false; }
  explicit Label(std::string t, float size = 36.f) : text(std::move(t)), fontSize(size) {
    raycastTarget = false;
  }

  void SetText(std::string t) { text = std::move(t); }

  // Layout for the current rectangle (cached until something that shapes it changes).
  const TextLayout& layout() const;
  // The size the text is drawn at in the current rectangle (fontSize unless fitting shrank it),
  // and whether fitting had to cut it.
  float fittedFontSize() const;
  bool isEllipsized() const;
  // Natural size of the text, without wrapping.
  float preferredWidth() const;
  float preferredHeight() const;

  void Paint(UiPaintContext& ctx) const override;

 private:
  const TextLayout& LayoutFor(float boxWidth) const;
  std::vector<RichSpan> Spans(float size) const;
  struct Cache {
    bool valid = false;
    std::string text;
    float fontSize = 0, boxWidth = 0, lineSpacing = 0, spriteScale = 0, minFontSize = 0;
    float fitted = 0;  // the size it was laid out at
    bool cut = false;  // ellipsized
    bool bold = false, wrap = false, rich = true;
    TextAlign align = TextAlign::Left;
    const SpriteSet* set = nullptr;
    int setCount = 0;
    TextLayout layout;
  };
  mutable Cache cache_;
};

}  // namespace vt
