/*
 * Turns a sprite or plain colour into quads: one for a simple image, up to nine for a sliced one.
 * The rectangle is first shrunk for aspect and the fill limits are taken from the result, then the
 * emit lambda cuts each quad and its texture coordinates to those limits.
 */
#include "platform/widgets/Image.h"

#include <algorithm>

#include "platform/widgets/UiDrawList.h"

namespace vt {

void Image::Paint(UiPaintContext& ctx) const {
  float fill = Mathf::Clamp01(fillAmount);
  if (fill <= 0.f) return;
  UiRect r = ctx.rect;
  Color c = ctx.Final(color);
  const Sprite* s = sprite.get();

  if (type == Type::Simple && preserveAspect && s && r.height() > 0.f) {
    float want = s->aspect();
    float have = r.width() / r.height();
    Vec2 ctr = r.center();
    Vec2 half = r.size() * 0.5f;
    // A square sprite in a 200 x 100 rectangle has have = 2 and want = 1, so half.x becomes 50 and
    // a centred 100 x 100 remains.
    if (have > want)
      half.x = half.y * want;
    else
      half.y = half.x / want;
    r = UiRect{ctr - half, ctr + half};
  }
  float fillMin = r.min.x, fillMax = r.max.x;
  if (fill < 1.f) {
    if (fillOrigin == FillOrigin::Left)
      fillMax = r.min.x + r.width() * fill;
    else
      fillMin = r.max.x - r.width() * fill;
  }

  auto emit = [&](UiRect local, UiRect uv) {
    if (fill < 1.f && !UiClipX(local, uv, fillMin, fillMax)) return;
    ctx.AddQuad(local, uv, c, s);
  };

  bool sliced = type == Type::Sliced && s &&
                (s->border.x > 0 || s->border.y > 0 || s->border.z > 0 || s->border.w > 0);
  if (!sliced) {
    emit(r, UiRect{Vec2(0.f), Vec2(1.f)});
    return;
  }
  // Nine slices: border sizes in canvas units, shrunk together when the rect is too small.
  float l = s->border.x * sliceScale, b = s->border.y * sliceScale;
  float rr = s->border.z * sliceScale, t = s->border.w * sliceScale;
  float kx = (l + rr) > r.width() && (l + rr) > 0 ? r.width() / (l + rr) : 1.f;
  float ky = (b + t) > r.height() && (b + t) > 0 ? r.height() / (b + t) : 1.f;
  // One factor for both axes keeps the corners in proportion: borders of 30 + 30 in a width of 40
  // give kx = 2/3, and with ky = 1 all four borders shrink to 2/3.
  float k = std::min(kx, ky);
  l *= k;
  rr *= k;
  b *= k;
  t *= k;
  float xs[4] = {r.min.x, r.min.x + l, r.max.x - rr, r.max.x};
  float ys[4] = {r.min.y, r.min.y + b, r.max.y - t, r.max.y};
  float us[4] = {0.f, s->border.x / s->width, 1.f - s->border.z / s->width, 1.f};
  float vs[4] = {0.f, s->border.y / s->height, 1.f - s->border.w / s->height, 1.f};
  for (int yi = 0; yi < 3; ++yi)
    for (int xi = 0; xi < 3; ++xi) {
      UiRect local{Vec2(xs[xi], ys[yi]), Vec2(xs[xi + 1], ys[yi + 1])};
      if (local.empty()) continue;
      emit(local, UiRect{Vec2(us[xi], vs[yi]), Vec2(us[xi + 1], vs[yi + 1])});
    }
}

}  // namespace vt
