/*
 * Creates blank pictures, numbering constructed sprites from a shared atomic counter.
 */
#include "platform/widgets/Sprite.h"

#include <atomic>

namespace vt {

namespace {
std::uint64_t NextSpriteId() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}
}  // namespace

Sprite::Sprite() : id(NextSpriteId()) {}

std::shared_ptr<Sprite> Sprite::Create(const std::string& name, int width, int height) {
  auto s = std::make_shared<Sprite>();
  s->name = name;
  // Sizes of zero or less become 1, so the pixel buffer always holds at least one pixel.
  s->width = width > 0 ? width : 1;
  s->height = height > 0 ? height : 1;
  s->pixels.assign(static_cast<std::size_t>(s->width) * s->height * 4, 0);
  return s;
}

}  // namespace vt
