/*
 * Turns a label's text into spans, lays them out for a box width and emits the runs and inline
 * sprites as quads. LayoutFor does the measuring and keeps one result in cache_, shared by Paint,
 * layout() and the size queries; the reference it returns points into that cache, so a later call
 * with other inputs overwrites it. Fitting happens there in two stages: shrink the font towards
 * minFontSize, then cut each line that is still too wide. Paint works with y up, while layout
 * items count y downwards from the top of the text.
 */
#include "platform/widgets/Label.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/widgets/RichText.h"
#include "platform/widgets/TextCache.h"
#include "platform/widgets/UiDrawList.h"
#include "platform/widgets/UiTree.h"

namespace vt {

namespace {

// How many characters (sprites count as one) the spans hold.
int CountUnits(const std::vector<RichSpan>& spans) {
  int n = 0;
  for (const RichSpan& s : spans) {
    // Breaks add nothing here, and CutTo passes them through without spending `keep`, so both
    // agree on what a unit is.
    if (s.kind == RichSpan::Kind::Sprite) ++n;
    if (s.kind == RichSpan::Kind::Text)
      for (char c : s.text) n += IsUtf8Lead(c) ? 1 : 0;
  }
  return n;
}

// The first `keep` characters of the spans, then "…" in the style of the last one kept.
std::vector<RichSpan> CutTo(const std::vector<RichSpan>& spans, int keep) {
  std::vector<RichSpan> out;
  for (const RichSpan& s : spans) {
    if (keep <= 0) break;
    if (s.kind == RichSpan::Kind::Sprite) {
      out.push_back(s);
      --keep;
    } else if (s.kind == RichSpan::Kind::Text) {
      // `end` steps over a lead byte and then its continuation bytes, so a cut cannot split a
      // character: with keep 2, a two-byte "é" followed by "ab" stops at byte 3.
      std::size_t end = 0;
      while (end < s.text.size() && keep > 0) {
        ++end;
        while (end < s.text.size() && !IsUtf8Lead(s.text[end])) ++end;
        --keep;
      }
      RichSpan part = s;
      part.text = s.text.substr(0, end);
      out.push_back(std::move(part));
    } else {
      out.push_back(s);
    }
  }
  // Trailing spaces would sit between the text and its ellipsis.
  while (!out.empty() && out.back().kind == RichSpan::Kind::Text) {
    std::string& t = out.back().text;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    if (!t.empty()) break;
    out.pop_back();
  }
  RichSpan dots;
  // Walks backwards without stopping, so `dots` ends with the style of the first text span. That
  // is the fallback when the kept part does not end in text, as after a cut to zero.
  for (auto it = spans.rbegin(); it != spans.rend(); ++it)
    if (it->kind == RichSpan::Kind::Text) dots = *it;
  if (!out.empty() && out.back().kind == RichSpan::Kind::Text) dots = out.back();
  if (dots.size <= 0.f && !spans.empty()) dots.size = spans.front().size;
  dots.kind = RichSpan::Kind::Text;
  dots.text = kEllipsis;
  out.push_back(std::move(dots));
  return out;
}

}  // namespace

std::vector<RichSpan> Label::Spans(float size) const {
  if (richText) return RichText::Parse(text, size, bold);
  RichSpan s;
  s.text = text;
  s.size = size;
  s.bold = bold;
  return {s};
}

const TextLayout& Label::LayoutFor(float boxWidth) const {
  Cache& c = cache_;
  const SpriteSet* set = spriteSet.get();
  int setCount = set ? set->count() : 0;
  // The fields are public and change without notice, so the inputs are compared with those of the
  // last build. The set's count is included because adding sprites to the same set leaves its
  // pointer unchanged.
  if (c.valid && c.text == text && c.fontSize == fontSize && c.boxWidth == boxWidth &&
      c.bold == bold && c.wrap == wordWrap && c.rich == richText && c.align == alignment &&
      c.lineSpacing == lineSpacing && c.spriteScale == spriteScale && c.set == set &&
      c.setCount == setCount && c.minFontSize == minFontSize)
    return c.layout;
  TextLayout::Options o;
  o.boxWidth = boxWidth;
  o.wrap = wordWrap;
  o.align = alignment;
  o.lineSpacing = lineSpacing;
  o.spriteScale = spriteScale;
  std::vector<RichSpan> spans = Spans(fontSize);
  c.layout = TextLayout::Build(spans, set, o);
  c.fitted = fontSize;
  c.cut = false;
  // The min stops fitting from enlarging a label whose fontSize is already below minFontSize.
  const float least = std::min(minFontSize, fontSize);
  if (least > 0.f && boxWidth > 0.f && !wordWrap && c.layout.width > boxWidth) {
    // First the size the width asks for; measured widths are not quite proportional to the size
    // (glyph advances are whole pixels), so it then steps down until the text fits.
    float size = std::max(least, fontSize * boxWidth / c.layout.width);
    for (;;) {
      spans = Spans(size);
      c.layout = TextLayout::Build(spans, set, o);
      if (c.layout.width <= boxWidth || size <= least) break;
      // Example: fontSize 40 measuring 400 in a box of 300 starts at 30; if that still measures
      // 302, the next try is 29.1. Clamping to `least` makes the loop end.
      size = std::max(least, size * 0.97f);
    }
    c.fitted = size;
    if (c.layout.width > boxWidth) {
      // Still too wide at the smallest size: each line that is keeps as many characters as fit
      // before its "…" (a title over its artist keeps both lines).
      std::vector<RichSpan> fitted;
      std::vector<RichSpan> line;
      auto cutLine = [&] {
        if (TextLayout::Build(line, set, o).width > boxWidth) {
          // Binary search for the largest count that fits together with its ellipsis. `mid` rounds
          // up so that `lo = mid` makes progress: with lo 6 and hi 7 it tries 7, where rounding
          // down would retry 6 forever.
          int lo = 0, hi = CountUnits(line);
          while (lo < hi) {
            int mid = (lo + hi + 1) / 2;
            if (TextLayout::Build(CutTo(line, mid), set, o).width <= boxWidth)
              lo = mid;
            else
              hi = mid - 1;
          }
          line = CutTo(line, lo);
        }
        fitted.insert(fitted.end(), line.begin(), line.end());
        line.clear();
      };
      for (const RichSpan& span : spans) {
        if (span.kind == RichSpan::Kind::Break) {
          cutLine();
          fitted.push_back(span);
        } else {
          line.push_back(span);
        }
      }
      // The last line has no Break after it, so it is cut here.
      cutLine();
      c.layout = TextLayout::Build(fitted, set, o);
      c.cut = true;
    }
  }
  // Records the inputs behind this layout. A new field that shapes the layout must be added both
  // here and to the comparison above, or a stale layout is returned.
  c.valid = true;
  c.text = text;
  c.fontSize = fontSize;
  c.boxWidth = boxWidth;
  c.bold = bold;
  c.wrap = wordWrap;
  c.rich = richText;
  c.align = alignment;
  c.lineSpacing = lineSpacing;
  c.spriteScale = spriteScale;
  c.set = set;
  c.setCount = setCount;
  c.minFontSize = minFontSize;
  return c.layout;
}

float Label::fittedFontSize() const {
  // Called for its effect: it brings cache_ up to date for the current rectangle.
  layout();
  return cache_.fitted;
}

bool Label::isEllipsized() const {
  layout();
  return cache_.cut;
}

const TextLayout& Label::layout() const {
  UiGeometry g;
  // Stays 0 when the rectangle cannot be resolved, which skips fitting.
  float w = 0.f;
  if (gameObject && UiTree::Resolve(gameObject, g)) w = g.rect.width();
  return LayoutFor(w);
}

float Label::preferredWidth() const {
  Cache saved = cache_;  // keep the drawing layout cached
  float w = LayoutFor(0.f).width;
  cache_ = std::move(saved);
  return w;
}

float Label::preferredHeight() const {
  Cache saved = cache_;
  float h = LayoutFor(0.f).height;
  cache_ = std::move(saved);
  return h;
}

void Label::Paint(UiPaintContext& ctx) const {
  if (text.empty()) return;
  const UiRect& r = ctx.rect;
  const TextLayout& lay = LayoutFor(r.width());
  // Example: text 40 high in a rectangle from y 0 to 100 gets a top of 100, 70 or 40 for top,
  // middle and bottom.
  float top = r.max.y;
  if (verticalAlignment == TextVAlign::Middle) top = r.center().y + lay.height * 0.5f;
  if (verticalAlignment == TextVAlign::Bottom) top = r.min.y + lay.height;
  float left = r.min.x;
  float ppu = std::max(ctx.pixelsPerUnit, 0.01f);

  auto textColor = [&](const TextItem& it) {
    return it.hasColor ? Color(it.color.r, it.color.g, it.color.b, it.color.a * color.a) : color;
  };
  auto placeText = [&](const TextItem& it, const Sprite* s, int px, float pad) {
    // Natural size of the run at its rasterized size, centred on the measured box.
    float k = it.size / static_cast<float>(px);
    // `k` is canvas units per rasterized pixel: size 36 at 1.5 pixels per unit gives px 54 and k
    // 0.667, so an 81-pixel sprite spans 54 units.
    float w = s->width * k, h = s->height * k;
    // `pad` is the halo's margin in pixels. It is left out of the width being centred, then the
    // quad is moved left and up by it, so the halo lines up with the glyphs.
    float x0 = left + it.x + (it.width - (w - 2 * pad * k)) * 0.5f - pad * k;
    float y1 = top - it.y + pad * k;
    return UiRect{Vec2(x0, y1 - h), Vec2(x0 + w, y1)};
  };

  // Halos are added before any glyph or sprite, so one run's halo does not cover its neighbour.
  if (glowColor.a > 0.f) {
    for (const TextItem& it : lay.items) {
      if (it.kind != RichSpan::Kind::Text) continue;
      int px = std::clamp(static_cast<int>(std::lround(it.size * ppu)), 1, 512);
      int blur = std::max(2, px / 5);
      const Sprite* s = TextCache::Get(it.text, px, it.bold, blur);
      Color gc = glowColor;
      gc.a *= color.a * (it.hasColor ? it.color.a : 1.f);
      ctx.AddQuad(placeText(it, s, px, static_cast<float>(blur)), UiRect{Vec2(0.f), Vec2(1.f)},
                  ctx.Final(gc), s);
    }
  }
  for (const TextItem& it : lay.items) {
    if (it.kind == RichSpan::Kind::Sprite) {
      const Sprite* s = spriteSet ? spriteSet->Get(it.spriteIndex) : nullptr;
      if (!s) continue;
      float x0 = left + it.x, y1 = top - it.y;
      // The tint is white with the label's alpha: inline sprites keep their own colours but fade
      // with the text.
      ctx.AddQuad(UiRect{Vec2(x0, y1 - it.height), Vec2(x0 + it.width, y1)},
                  UiRect{Vec2(0.f), Vec2(1.f)}, ctx.Final(Color(1.f, 1.f, 1.f, color.a)), s);
      continue;
    }
    int px = std::clamp(static_cast<int>(std::lround(it.size * ppu)), 1, 512);
    const Sprite* s = TextCache::Get(it.text, px, it.bold);
    ctx.AddQuad(placeText(it, s, px, 0.f), UiRect{Vec2(0.f), Vec2(1.f)}, ctx.Final(textColor(it)),
                s, true);
  }
}

}  // namespace vt
