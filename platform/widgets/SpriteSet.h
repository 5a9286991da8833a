// SpriteSet: the indexed pictures a rich-text label draws for "<sprite=N>" (avatars by level id,
// star counts, favourite marks, badges, icons). A set may also make its pictures on first use
// and keep only the most recently used ones (SetLazy), for sets as long as a song catalog.
// Needs: Sprite. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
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

  // The sprite at `index`, or nullptr when the index is outside the set. A lazy set makes it
  // now if it has to; the picture stays valid while fewer than `keep` others are made after it.
  const Sprite* Get(int index) const;
  int count() const { return maker_ ? lazyCount_ : static_cast<int>(sprites.size()); }
  void Add(SpritePtr s) { sprites.push_back(std::move(s)); }

  // Pictures 0..count-1 come from `maker`, made on first use; at most `keep` are held (the
  // least recently used go first and are made again when asked for).
  void SetLazy(int count, std::function<SpritePtr(int)> maker, int keep = 48);
  int madeCount() const { return static_cast<int>(made_.size()); }

 private:
  struct Made {
    int index;
    SpritePtr sprite;
    std::uint64_t lastUsed;
  };
  std::function<SpritePtr(int)> maker_;
  int lazyCount_ = 0;
  int keep_ = 48;
  mutable std::vector<Made> made_;
  mutable std::vector<SpritePtr> retired_;  // recently dropped, still alive for drawing
  mutable std::uint64_t tick_ = 0;
};

using SpriteSetPtr = std::shared_ptr<SpriteSet>;

}  // namespace vt
