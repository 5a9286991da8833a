/*
 * Keeps rasterized text runs and their glows in one map, so repeated requests reuse a picture. Get
 * makes a missing entry and stamps it with the current frame number; EndFrame advances that number
 * and erases entries whose stamp is too old. Callers receive raw pointers owned by the map.
 */
#include "platform/widgets/TextCache.h"

#include <algorithm>
#include <vector>

#include "platform/widgets/FontLibrary.h"

namespace vt {

std::map<TextCache::Key, TextCache::Entry>& TextCache::entries() {
  static std::map<Key, Entry> e;
  return e;
}

namespace {

// Two box blurs of the coverage approximate a Gaussian halo; colour stays white.
SpritePtr Glow(const Sprite& src, int r) {
  int w = src.width + 2 * r, h = src.height + 2 * r;
  std::vector<float> a(static_cast<std::size_t>(w) * h, 0.f), tmp(a.size(), 0.f);
  for (int y = 0; y < src.height; ++y)
    for (int x = 0; x < src.width; ++x)
      a[static_cast<std::size_t>(y + r) * w + x + r] = src.At(x, y)[3] / 255.f;
  // Two passes of radius r / 2 spread coverage by at most r when r is 2 or more, which fits the
  // padding: r = 8 gives k = 4 and a reach of 8 pixels.
  int k = std::max(1, r / 2);
  for (int pass = 0; pass < 2; ++pass) {
    for (int y = 0; y < h; ++y) {
      // A running sum over 2k + 1 pixels gains one pixel and loses one per step, so the cost does
      // not grow with the radius. Pixels outside the picture count as zero.
      float acc = 0.f;
      for (int x = -k; x <= k; ++x)
        acc += (x >= 0 && x < w) ? a[static_cast<std::size_t>(y) * w + x] : 0.f;
      for (int x = 0; x < w; ++x) {
        tmp[static_cast<std::size_t>(y) * w + x] = acc / (2 * k + 1);
        int add = x + k + 1, sub = x - k;
        if (add < w) acc += a[static_cast<std::size_t>(y) * w + add];
        if (sub >= 0) acc -= a[static_cast<std::size_t>(y) * w + sub];
      }
    }
    for (int x = 0; x < w; ++x) {
      float acc = 0.f;
      for (int y = -k; y <= k; ++y)
        acc += (y >= 0 && y < h) ? tmp[static_cast<std::size_t>(y) * w + x] : 0.f;
      for (int y = 0; y < h; ++y) {
        a[static_cast<std::size_t>(y) * w + x] = acc / (2 * k + 1);
        int add = y + k + 1, sub = y - k;
        if (add < h) acc += tmp[static_cast<std::size_t>(add) * w + x];
        if (sub >= 0) acc -= tmp[static_cast<std::size_t>(sub) * w + x];
      }
    }
  }
  auto out = Sprite::Create("glow", w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = out->At(x, y);
      p[0] = p[1] = p[2] = 255;
      // Blurring thins the coverage, so it is boosted and then capped: 0.7 would become 1.12 and
      // is held at 1, since a larger value would not fit the byte.
      p[3] = static_cast<std::uint8_t>(
          std::min(1.f, a[static_cast<std::size_t>(y) * w + x] * 1.6f) * 255.f);
    }
  return out;
}

}  // namespace

const Sprite* TextCache::Get(const std::string& utf8, int pixelSize, bool bold, int blurRadius) {
  auto& e = entries();
  Key key{utf8, pixelSize, bold, blurRadius};
  auto it = e.find(key);
  if (it == e.end()) {
    SpritePtr s;
    // The sharp run gets its own entry through this nested call. Inserting into a std::map leaves
    // other entries in place.
    if (blurRadius > 0)
      s = Glow(*Get(utf8, pixelSize, bold, 0), blurRadius);
    else
      s = FontLibrary::Rasterize(utf8, pixelSize, bold);
    it = e.emplace(key, Entry{std::move(s), 0}).first;
  }
  it->second.lastUsed = frame_;
  return it->second.sprite.get();
}

void TextCache::EndFrame(int keepFrames) {
  ++frame_;
  auto& e = entries();
  for (auto it = e.begin(); it != e.end();) {
    // With keepFrames 90, an entry last used in frame 10 goes when the counter reaches 101.
    if (frame_ - it->second.lastUsed > keepFrames)
      it = e.erase(it);
    else
      ++it;
  }
}

}  // namespace vt
