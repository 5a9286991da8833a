#include "platform/widgets/SpriteSet.h"

#include <algorithm>

namespace vt {

void SpriteSet::SetLazy(int count, std::function<SpritePtr(int)> maker, int keep) {
  sprites.clear();
  made_.clear();
  retired_.clear();
  lazyCount_ = std::max(0, count);
  maker_ = std::move(maker);
  keep_ = std::max(1, keep);
}

const Sprite* SpriteSet::Get(int index) const {
  if (index < 0 || index >= count()) return nullptr;
  if (!maker_) return sprites[static_cast<std::size_t>(index)].get();
  ++tick_;
  for (Made& m : made_)
    if (m.index == index) {
      m.lastUsed = tick_;
      return m.sprite.get();
    }
  SpritePtr s = maker_(index);
  if (!s) return nullptr;
  if (static_cast<int>(made_.size()) >= keep_) {
    auto oldest = std::min_element(made_.begin(), made_.end(), [](const Made& a, const Made& b) {
      return a.lastUsed < b.lastUsed;
    });
    // A label may still hold the dropped picture for the frame being drawn: it lives on among
    // the retired until `keep` more have gone.
    retired_.push_back(std::move(oldest->sprite));
    if (static_cast<int>(retired_.size()) > keep_) retired_.erase(retired_.begin());
    made_.erase(oldest);
  }
  made_.push_back({index, std::move(s), tick_});
  return made_.back().sprite.get();
}

}  // namespace vt
