// UiPainter: draws the interface's UiDrawList over the 3D frame: every picture comes from one
// texture atlas, so quads are batched into one call per run of the same clip rectangle.
// Needs: GLES 3, a current context; TextureAtlas, GlProgram.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/render/GlProgram.h"
#include "platform/render/TextureAtlas.h"
#include "platform/widgets/UiDrawList.h"

namespace vt {

class UiPainter {
 public:
  UiPainter() = default;
  UiPainter(const UiPainter&) = delete;
  UiPainter& operator=(const UiPainter&) = delete;
  ~UiPainter();

  bool Init();
  // Draws into the bound framebuffer of width x height pixels; returns the number of draw calls.
  // With `only` (pixels), nothing outside that rectangle is touched.
  int Draw(const UiDrawList& list, int width, int height, std::span<const UiRect> only = {});
  const TextureAtlas& atlas() const { return atlas_; }

 private:
  struct Vertex {
    float x, y, u, v;
    std::uint8_t r, g, b, a;
  };
  int Flush(int width, int height);
  GlProgram program_;
  TextureAtlas atlas_;
  unsigned vbo_ = 0, ibo_ = 0, vao_ = 0;
  std::vector<Vertex> verts_;
  static constexpr int kMaxQuads = 16000;
};

}  // namespace vt
