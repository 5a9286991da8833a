// TextureAtlas: one big texture holding every sprite and text run the interface draws, packed
// on shelves, so a whole screen of widgets draws in a few calls. Each picture is stored with a
// one-pixel copy of its own edge around it, so bilinear filtering never bleeds neighbours in.
// Pictures stay where they are from frame to frame (a card's text is uploaded once). When it is
// full, the shelf least recently drawn from is emptied and reused, so scrolling through a long
// list pages pictures in and out; only when no shelf can be emptied does the caller draw what it
// has, reset the atlas and carry on, and should that happen twice in one frame, grow it (up to
// its largest size). It starts small, so a screen of a few pictures does not hold a 16 MB texture.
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

  // Starts at `size` texels square; Grow doubles it up to `maxSize` when one frame needs more.
  bool Init(int size = 1024, int maxSize = 2048);
  // Finds or uploads the sprite; false when it does not fit now (or ever: see FitsEmpty).
  bool Lookup(const Sprite& s, Region& out);
  bool FitsEmpty(const Sprite& s) const;
  void Reset();
  bool CanGrow() const { return size_ < maxSize_; }
  // Whether it was reset (or grown) since the last BeginFrame: a second overflow in the same
  // frame means the frame itself needs more room.
  bool IsResetThisFrame() const { return resetFrame_ == frame_; }
  // Doubles the texture (its pictures are gone: as after Reset).
  void Grow();
  int size() const { return size_; }
  // Starts a frame: pictures looked up from here on count as in use until the next call.
  void BeginFrame() { ++frame_; }
  const Region& white() const { return white_; }
  unsigned texture() const { return texture_; }
  int resets() const { return resets_; }
  int evictions() const { return evictions_; }  // shelves emptied for reuse

 private:
  // Places a w x h block; `shelf` is the index of the shelf it went on.
  bool Allocate(int w, int h, int& x, int& y, int& shelf);
  // Empties the least recently used shelf that a w x h block fits (none drawn from in this
  // frame); false when there is none.
  bool Evict(int w, int h);
  void Upload(const Sprite& s, int x, int y);
  struct Shelf {
    int y, height, x;
    std::int64_t lastUsed = 0;       // frame of the last lookup of a picture on it
    std::vector<std::uint64_t> ids;  // the pictures on it
  };
  struct Entry {
    Region region;
    std::uint32_t version;
    int width, height;
    int shelf;
  };
  unsigned texture_ = 0;
  int size_ = 0;
  int maxSize_ = 0;
  std::vector<Shelf> shelves_;
  int nextY_ = 0;
  std::unordered_map<std::uint64_t, Entry> entries_;
  Region white_;
  int resets_ = 0;
  int evictions_ = 0;
  std::int64_t frame_ = 0;
  std::int64_t resetFrame_ = -1;
  std::vector<std::uint8_t> scratch_;
};

}  // namespace vt
