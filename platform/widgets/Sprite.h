// Sprite: an RGBA picture (straight alpha, top row first) with an optional nine-slice border.
// Sprites are shared (std::shared_ptr) between images, labels and sprite sets; the renderer
// keeps its texture copy keyed by `id` and refreshes it when `version` changes.
// Needs: nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace vt {

class Sprite {
 public:
  std::string name;
  int width = 0;                     // pixels
  int height = 0;                    // pixels
  std::vector<std::uint8_t> pixels;  // width * height * 4 bytes, RGBA, top row first
  // Nine-slice insets in pixels (left, bottom, right, top); zero means no slicing.
  Vec4 border{0.f};
  const std::uint64_t id;     // unique for the process
  std::uint32_t version = 0;  // bump after changing pixels in place

  Sprite();
  // A transparent sprite of the given size.
  static std::shared_ptr<Sprite> Create(const std::string& name, int width, int height);

  float aspect() const { return height > 0 ? static_cast<float>(width) / height : 1.f; }
  std::uint8_t* At(int x, int y) { return &pixels[(static_cast<std::size_t>(y) * width + x) * 4]; }
  const std::uint8_t* At(int x, int y) const {
    return &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
  }
};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace vt
