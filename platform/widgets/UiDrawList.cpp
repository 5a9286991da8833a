/*
 * Turns local rectangles into screen quads for the draw list and trims rectangles horizontally
 * along with their texture coordinates. AddQuad transforms the corners and drops empty or fully
 * transparent input; UiClipX works on local coordinates, before that transform.
 */
#include "platform/widgets/UiDrawList.h"

#include <cmath>

namespace vt {

void UiPaintContext::AddQuad(const UiRect& local, const UiRect& uv, const Color& color,
                             const Sprite* sprite, bool snap) const {
  if (!out || local.empty()) return;
  Color c = color;
  if (c.a <= 0.f) return;
  Vec2 corners[4] = {local.min, Vec2(local.max.x, local.min.y), local.max,
                     Vec2(local.min.x, local.max.y)};
  Vec2 uvs[4] = {uv.min, Vec2(uv.max.x, uv.min.y), uv.max, Vec2(uv.min.x, uv.max.y)};
  UiQuad q;
  q.sprite = sprite;
  q.clip = clip;
  for (int i = 0; i < 4; ++i) {
    Vec4 p = toScreen * Vec4(corners[i], 0.f, 1.f);
    q.v[i].pos = Vec2(p.x, p.y);
    q.v[i].uv = Vec2(uvs[i].x, 1.f - uvs[i].y);
    q.v[i].color = c;
  }
  if (snap && sprite) {
    // Aligns pictures drawn at nearly their own size to whole pixels. A 32 by 16 sprite landing at
    // (10.3, 5.6) moves to (10, 6) and gets exactly its pixel size; rotated or clearly scaled
    // quads are left alone.
    Vec2 d = q.v[2].pos - q.v[0].pos;
    bool axisAligned = std::abs(q.v[1].pos.y - q.v[0].pos.y) < 0.01f &&
                       std::abs(q.v[3].pos.x - q.v[0].pos.x) < 0.01f;
    if (axisAligned && std::abs(d.x - sprite->width) < 1.5f &&
        std::abs(d.y - sprite->height) < 1.5f) {
      Vec2 o(std::round(q.v[0].pos.x), std::round(q.v[0].pos.y));
      Vec2 s(static_cast<float>(sprite->width), static_cast<float>(sprite->height));
      q.v[0].pos = o;
      q.v[1].pos = Vec2(o.x + s.x, o.y);
      q.v[2].pos = o + s;
      q.v[3].pos = Vec2(o.x, o.y + s.y);
    }
  }
  out->quads.push_back(q);
}

bool UiClipX(UiRect& local, UiRect& uv, float minX, float maxX) {
  float w = local.width();
  if (w <= 0.f) return false;
  float a = std::max(local.min.x, minX), b = std::min(local.max.x, maxX);
  if (b <= a) return false;
  // Texture coordinates shrink in proportion: cutting 0..100 to 25..50 turns 0..1 into 0.25..0.5.
  // Both are computed before local changes, as they need the old left edge.
  float ua = uv.min.x + (uv.max.x - uv.min.x) * (a - local.min.x) / w;
  float ub = uv.min.x + (uv.max.x - uv.min.x) * (b - local.min.x) / w;
  local.min.x = a;
  local.max.x = b;
  uv.min.x = ua;
  uv.max.x = ub;
  return true;
}

}  // namespace vt
