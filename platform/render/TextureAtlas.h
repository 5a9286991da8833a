// TextureAtlas: one big texture holding every sprite and text run the interface draws, packed
// on shelves, so a whole screen of widgets draws in a few calls. Each picture is stored with a
// one-pixel copy of its own edge around it, so bilinear filtering never bleeds neighbours in.
// When it is full the caller draws what it has, resets the atlas and carries on.
// Needs: GLES 3, a current context; Sprite.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/widgets/Sprite.h"

namespace vt {

class TextureAtlas {
 public:
  struct Region {
    Vec2 uvMin{0.f}, uvMax{0.f};  // texture coordinates of the picture (v = 0 at its top row)
  };

  TextureAtlas() = default;
  TextureAtlas(const TextureAtlas&) = delete;
  TextureAtlas& operator=(const TextureAtlas&) = delete;
  ~TextureAtlas();

  bool Init(int size = 2048);
  // Finds or uploads the sprite; false when it does not fit now (or ever: see FitsEmpty).
  bool Lookup(const Sprite& s, Region& out);
  bool FitsEmpty(const Sprite& s) const;
  void Reset();
  const Region& white() const { return white_; }
  unsigned texture() const { return texture_; }
  int resets() const { return resets_; }

 private:
  bool Allocate(int w, int h, int& x, int& y);
  void Upload(const Sprite& s, int x, int y);
  struct Shelf {
    int y, height, x;
  };
  struct Entry {
    Region region;
    std::uint32_t version;
    int width, height;
  };
  unsigned texture_ = 0;
  int size_ = 0;
  std::vector<Shelf> shelves_;
  int nextY_ = 0;
  std::unordered_map<std::uint64_t, Entry> entries_;
  Region white_;
  int resets_ = 0;
  std::vector<std::uint8_t> scratch_;
};

}  // namespace vt
