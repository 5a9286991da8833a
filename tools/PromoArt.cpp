// PromoArt: see PromoArt.h.
#include "tools/PromoArt.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/FileUtil.h"

namespace vt::tools {

namespace {
// The encoder hands over its output through this callback; ctx must be the byte vector WriteLogo
// passes in. Appending instead of assigning keeps the file whole even if the data arrives in
// several pieces.
void AppendPng(void* ctx, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(ctx);
  auto* bytes = static_cast<uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

// Coverage (0..1) of a rounded square of half-size h and corner radius r centred at 0.
float RoundedBox(float x, float y, float h, float r) {
  // q measures from the straight core left after removing the corner radius. With h = 10 and r =
  // 2, the point (10, 0) gives qx = 2, qy = -8, so d = 2 + 0 - 2 = 0: exactly on the edge,
  // coverage 0.5.
  float qx = std::fabs(x) - (h - r), qy = std::fabs(y) - (h - r);
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  float d = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
  // Turns signed distance into a one-pixel ramp across the edge, which smooths the outline without
  // supersampling.
  return std::clamp(0.5f - d, 0.0f, 1.0f);
}

float Disc(float x, float y, float cx, float cy, float r) {
  float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) - r;
  return std::clamp(0.5f - d, 0.0f, 1.0f);
}
}  // namespace

bool PromoArt::WriteLogo(const std::string& path, std::string& err) {
  const int n = kLogoSize;
  std::vector<uint8_t> px(size_t(n) * n * 4);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      // Sample at pixel centres with the origin in the middle of the image. y grows downwards, so
      // negative offsets below mean up.
      float fx = x + 0.5f - n / 2.0f, fy = y + 0.5f - n / 2.0f;
      float tile = RoundedBox(fx, fy, n * 0.48f, n * 0.16f);
      float g = float(x + y) / float(2 * n);
      // Teal to violet diagonal gradient.
      float r = 30 + 120 * g, gr = 190 - 120 * g, b = 200 + 40 * g;
      // Puzzle piece: a square with a knob on top and one on the right, a notch on the left.
      float piece = RoundedBox(fx + 8, fy + 10, n * 0.22f, n * 0.04f);
      // max joins a shape to the piece, while min with the inverse coverage two lines down cuts
      // one out, both keeping soft edges.
      piece = std::max(piece, Disc(fx, fy, -8, -10 - n * 0.25f, n * 0.09f));
      piece = std::max(piece, Disc(fx, fy, -8 + n * 0.25f, -10, n * 0.09f));
      piece = std::min(piece, 1.0f - Disc(fx, fy, -8 - n * 0.22f, -10, n * 0.07f));
      float shade = 0.9f + 0.1f * (1.0f - g);
      r = r + (255 * shade - r) * piece;
      gr = gr + (250 * shade - gr) * piece;
      b = b + (235 * shade - b) * piece;
      uint8_t* p = &px[(size_t(y) * n + size_t(x)) * 4];
      p[0] = uint8_t(std::clamp(r, 0.0f, 255.0f));
      p[1] = uint8_t(std::clamp(gr, 0.0f, 255.0f));
      p[2] = uint8_t(std::clamp(b, 0.0f, 255.0f));
      // Alpha comes from the tile alone; the piece lies well inside it and only recolours its
      // pixels.
      p[3] = uint8_t(std::clamp(tile * 255.0f, 0.0f, 255.0f));
    }
  }
  std::vector<uint8_t> png;
  if (!stbi_write_png_to_func(AppendPng, &png, n, n, 4, px.data(), n * 4)) {
    err = path + ": PNG encoding failed";
    return false;
  }
  return FileUtil::WriteBytes(path, png.data(), png.size(), err);
}

bool PromoArt::WriteCaption(const std::string& path, const std::string& caption,
                            const std::string& packageId, std::string& err) {
  // Checked before writing, so a refused caption leaves the file untouched. The package id may
  // contain '_', because the first one is then still the separator.
  if (caption.find('_') != std::string::npos) {
    err = "the caption may not contain '_': it separates the caption from the package id";
    return false;
  }
  return FileUtil::WriteText(path, caption + "_" + packageId, err);
}

}  // namespace vt::tools
