// SpriteSet: the indexed pictures a rich-text label draws for "<sprite=N>" (avatars by level id,
// star counts, favourite marks, badges, icons). Needs: Sprite.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/widgets/Sprite.h"

namespace vt {

class SpriteSet {
 public:
  std::string name;
  std::vector<SpritePtr> sprites;

  SpriteSet() = default;
  explicit SpriteSet(std::string n, std::vector<SpritePtr> s = {})
      : name(std::move(n)), sprites(std::move(s)) {}

  // The sprite at `index`, or nullptr when the index is outside the set.
  const Sprite* Get(int index) const;
  int count() const { return static_cast<int>(sprites.size()); }
  void Add(SpritePtr s) { sprites.push_back(std::move(s)); }
};

using SpriteSetPtr = std::shared_ptr<SpriteSet>;

}  // namespace vt
