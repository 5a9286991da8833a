#include "platform/widgets/SpriteSet.h"

namespace vt {

const Sprite* SpriteSet::Get(int index) const {
  if (index < 0 || index >= count()) return nullptr;
  return sprites[static_cast<std::size_t>(index)].get();
}

}  // namespace vt
