/*
 * Lays out rich text for a box width and paints it as textured quads, halos first and then glyphs
 * and inline sprites. Paint(), layout() and the preferred sizes share LayoutFor(), which keeps a
 * single cached layout and rebuilds it when an input differs. Positions stay in canvas units,
 * while glyphs are rasterized at the pixel size they cover on screen and scaled back.
 */
#include "platform/widgets/Label.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/widgets/TextCache.h"
#include "platform/widgets/UiDrawList.h"
#include "platform/widgets/UiTree.h"

namespace vt {

const TextLayout& Label::LayoutFor(float boxWidth) const {
  Cache& c = cache_;
  const SpriteSet* set = spriteSet.get();
  int setCount = set ? set->count() : 0;
  // Each input of the layout must be compared here and stored below, or a change to it would leave
  // the old layout on screen. The sprite count catches a set that grew at the same address.
  if (c.valid && c.text == text && c.fontSize == fontSize && c.boxWidth == boxWidth &&
      c.bold == bold && c.wrap == wordWrap && c.rich == richText && c.align == alignment &&
      c.lineSpacing == lineSpacing && c.spriteScale == spriteScale && c.set == set &&
      c.setCount == setCount)
    return c.layout;
  std::vector<RichSpan> spans;
  if (richText) {
    spans = RichText::Parse(text, fontSize, bold);
  } else {
    RichSpan s;
    s.text = text;
    s.size = fontSize;
    s.bold = bold;
    spans.push_back(s);
  }
  TextLayout::Options o;
  o.boxWidth = boxWidth;
  o.wrap = wordWrap;
  o.align = alignment;
  o.lineSpacing = lineSpacing;
  o.spriteScale = spriteScale;
  c.layout = TextLayout::Build(spans, set, o);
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
  return c.layout;
}

const TextLayout& Label::layout() const {
  UiGeometry g;
  float w = 0.f;
  if (gameObject && UiTree::Resolve(gameObject, g)) w = g.rect.width();
  return LayoutFor(w);
}

float Label::preferredWidth() const {
  // LayoutFor() returns a reference into cache_, so the width is read out before the saved cache
  // is put back.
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
  float top = r.max.y;
  // Item offsets run down from `top` while canvas y runs up. A 40 unit layout in a box from 0 to
  // 100 gets top = 70 and ends at 30.
  if (verticalAlignment == TextVAlign::Middle) top = r.center().y + lay.height * 0.5f;
  if (verticalAlignment == TextVAlign::Bottom) top = r.min.y + lay.height;
  float left = r.min.x;
  float ppu = std::max(ctx.pixelsPerUnit, 0.01f);

  auto textColor = [&](const TextItem& it) {
    // A tag's alpha multiplies the label's, so 0.5 and 0.5 give 0.25 and tagged runs fade with the
    // label.
    return it.hasColor ? Color(it.color.r, it.color.g, it.color.b, it.color.a * color.a) : color;
  };
  auto placeText = [&](const TextItem& it, const Sprite* s, int px, float pad) {
    // Natural size of the run at its rasterized size, centred on the measured box.
    float k = it.size / static_cast<float>(px);
    float w = s->width * k, h = s->height * k;
    // `pad` is the halo's margin in pixels on each side; it is left out of the centring and then
    // added back, so halo and glyphs line up.
    float x0 = left + it.x + (it.width - (w - 2 * pad * k)) * 0.5f - pad * k;
    float y1 = top - it.y + pad * k;
    return UiRect{Vec2(x0, y1 - h), Vec2(x0 + w, y1)};
  };

  // Halos get their own pass so that one run's halo is not laid over its neighbour's glyphs.
  if (glowColor.a > 0.f) {
    for (const TextItem& it : lay.items) {
      if (it.kind != RichSpan::Kind::Text) continue;
      // Size 36 at 1.5 pixels per unit gives px = 54 and a blur of 10. The lower bound of 1 also
      // keeps placeText from dividing by zero.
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
      // A missing sprite leaves its gap, since the other items are already placed.
      if (!s) continue;
      float x0 = left + it.x, y1 = top - it.y;
      // Inline sprites are tinted white, so they keep their own colours and take only the label's
      // alpha.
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
