/*
 * Arranges styled spans into lines and gives the items their positions. Spans are first cut into
 * measured pieces and distributed over lines, wrapping where needed. Each line is then trimmed,
 * its neighbouring runs of equal style are merged and measured again, and its height and baseline
 * are derived from the tallest pieces. Horizontal alignment comes last, because without a box
 * width it depends on the widest line.
 */
#include "platform/widgets/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/widgets/FontLibrary.h"

namespace vt {

namespace {

int PixelSize(float size) {
  // The lower bound of 1 also keeps the callers' division by this value valid for tiny font sizes.
  return std::clamp(static_cast<int>(std::lround(size)), 1, FontLibrary::kMaxSize);
}

// Inline pictures sit centred on the middle of lower-case letters, like an icon in a sentence.
constexpr float kSpriteCentre = 0.32f;

struct Piece {
  TextItem item;
  float ascent = 0.f, descent = 0.f, lineSkip = 0.f;
  bool space = false;  // a run of blanks; dropped at the start and end of a wrapped line
};

// Colours are compared only when both runs have one, since the field carries no meaning without
// hasColor. Sprites never match, so they are never merged.
bool SameStyle(const TextItem& a, const TextItem& b) {
  return a.kind == RichSpan::Kind::Text && b.kind == RichSpan::Kind::Text && a.size == b.size &&
         a.bold == b.bold && a.hasColor == b.hasColor && (!a.hasColor || a.color == b.color);
}

Piece TextPiece(const RichSpan& s, std::string text, bool space) {
  Piece p;
  p.item.kind = RichSpan::Kind::Text;
  p.item.text = std::move(text);
  p.item.size = s.size;
  p.item.bold = s.bold;
  p.item.hasColor = s.hasColor;
  p.item.color = s.color;
  int px = PixelSize(s.size);
  FontMetrics m = FontLibrary::Metrics(px, s.bold);
  // Metrics are in pixels of a face opened at the rounded size; scale to the exact size.
  float k = s.size / static_cast<float>(px);
  p.ascent = m.ascent * k;
  p.descent = m.descent * k;
  p.lineSkip = m.lineSkip * k;
  p.item.width = FontLibrary::MeasureWidth(p.item.text, px, s.bold) * k;
  p.item.height = p.ascent + p.descent;
  p.space = space;
  return p;
}

}  // namespace

TextLayout TextLayout::Build(const std::vector<RichSpan>& spans, const SpriteSet* sprites,
                             const Options& opt) {
  TextLayout out;
  // Starting with one line lets place() use lines.back() at once; an empty span list yields one
  // line of zero height.
  std::vector<std::vector<Piece>> lines(1);
  float lineWidth = 0.f;
  bool wrap = opt.wrap && opt.boxWidth > 0.f;

  auto newLine = [&] {
    lines.emplace_back();
    lineWidth = 0.f;
  };
  auto place = [&](Piece p) {
    auto& line = lines.back();
    // Blanks never start a new line themselves but do count towards the width. In a box of 100, a
    // word of 60, a blank of 10 and a word of 40 make 110, so the second word moves down. A word
    // wider than the box stays whole on a line of its own.
    if (wrap && !line.empty() && !p.space && lineWidth + p.item.width > opt.boxWidth) {
      newLine();
    }
    // Blanks that open the very first line are kept as typed.
    if (wrap && p.space && lines.back().empty() && lines.size() > 1) return;  // no leading blanks
    lineWidth += p.item.width;
    lines.back().push_back(std::move(p));
  };

  for (const RichSpan& s : spans) {
    if (s.kind == RichSpan::Kind::Break) {
      // An empty line still takes the height of the font in force at the break.
      if (lines.back().empty()) {
        Piece p = TextPiece(s, "", false);
        p.item.width = 0.f;
        lines.back().push_back(p);
      }
      newLine();
      continue;
    }
    if (s.kind == RichSpan::Kind::Sprite) {
      // An index without a picture leaves width and height at 0, so the piece takes no room across
      // and is left out of the items later.
      const Sprite* sp = sprites ? sprites->Get(s.spriteIndex) : nullptr;
      Piece p;
      p.item.kind = RichSpan::Kind::Sprite;
      p.item.spriteIndex = s.spriteIndex;
      p.item.size = s.size;
      if (sp) {
        p.item.height = s.size * opt.spriteScale;
        p.item.width = p.item.height * sp->aspect();
      }
      // At font size 20 and scale 1.1 the picture is 22 high with its centre 6.4 above the
      // baseline, giving ascent 17.4 and descent 4.6.
      float centre = kSpriteCentre * s.size;
      p.ascent = centre + p.item.height * 0.5f;
      p.descent = std::max(0.f, p.item.height * 0.5f - centre);
      p.lineSkip = 0.f;
      place(std::move(p));
      continue;
    }
    if (!wrap) {
      place(TextPiece(s, s.text, false));
      continue;
    }
    // Split into words and blank runs so that lines can break between words.
    std::size_t i = 0;
    while (i < s.text.size()) {
      bool blank = s.text[i] == ' ';
      std::size_t j = i;
      while (j < s.text.size() && (s.text[j] == ' ') == blank) ++j;
      place(TextPiece(s, s.text.substr(i, j - i), blank));
      i = j;
    }
  }

  float y = 0.f;
  for (auto& line : lines) {
    if (wrap)
      while (!line.empty() && line.back().space) line.pop_back();
    // Merge neighbouring runs of one style into one item: fewer pictures and correct kerning.
    std::vector<Piece> merged;
    for (auto& p : line) {
      if (!merged.empty() && SameStyle(merged.back().item, p.item)) {
        // Equal size and weight mean equal ascent and descent, so only the text needs joining. The
        // width is stale until the run is measured again below.
        merged.back().item.text += p.item.text;
        merged.back().space = false;
      } else {
        merged.push_back(std::move(p));
      }
    }
    float asc = 0.f, desc = 0.f, skip = 0.f;
    for (auto& p : merged) {
      // An empty run beside other pieces must not raise the line, while one standing alone is the
      // placeholder that gives a blank line its height.
      if (p.item.kind == RichSpan::Kind::Text && merged.size() > 1 && p.item.text.empty()) continue;
      asc = std::max(asc, p.ascent);
      desc = std::max(desc, p.descent);
      skip = std::max(skip, p.lineSkip);
    }
    TextLine tl;
    tl.top = y;
    tl.height = std::max(asc + desc, skip) * opt.lineSpacing;
    // Spare height is split evenly above and below the glyphs. Ascent 16, descent 4 and a line
    // skip of 24 at spacing 1 leave 4 spare, so the baseline lies 18 below the line's top.
    tl.baseline = y + asc + (tl.height - (asc + desc)) * 0.5f;
    float x = 0.f;
    std::size_t firstItem = out.items.size();
    for (auto& p : merged) {
      if (p.item.kind == RichSpan::Kind::Text) {
        int px = PixelSize(p.item.size);
        float k = p.item.size / static_cast<float>(px);
        if (!p.item.text.empty())
          p.item.width = FontLibrary::MeasureWidth(p.item.text, px, p.item.bold) * k;
        p.item.y = tl.baseline - p.ascent;
      } else {
        p.item.y = tl.baseline - p.ascent;
      }
      p.item.x = x;
      x += p.item.width;
      if (p.item.kind == RichSpan::Kind::Text && p.item.text.empty()) continue;
      if (p.item.kind == RichSpan::Kind::Sprite && p.item.width <= 0.f) continue;
      out.items.push_back(std::move(p.item));
    }
    tl.width = x;
    // The line is not yet in out.lines, so the current count is its index.
    for (std::size_t k = firstItem; k < out.items.size(); ++k)
      out.items[k].line = static_cast<int>(out.lines.size());
    out.lines.push_back(tl);
    out.width = std::max(out.width, x);
    y += tl.height;
  }
  out.height = y;
  // A line of 120 in a room of 200 moves by 40 when centred and by 80 when right-aligned. A line
  // wider than the box gets a negative shift and sticks out.
  float room = opt.boxWidth > 0.f ? opt.boxWidth : out.width;
  for (auto& it : out.items) {
    float lw = out.lines[static_cast<std::size_t>(it.line)].width;
    if (opt.align == TextAlign::Center) it.x += (room - lw) * 0.5f;
    if (opt.align == TextAlign::Right) it.x += room - lw;
  }
  return out;
}

}  // namespace vt
