/*
 * Packs pictures of differing sizes into one square GL texture and answers each with the texture
 * coordinates of its pixels. Lookup returns a known place, rewrites changed pixels there, or asks
 * Allocate for room, with Evict emptying a stale shelf when that fails, before Upload copies the
 * pixels. Shelves list picture ids and entries hold shelf indices, so the two must change
 * together. The frame counter protects places already handed out, because Evict passes over
 * shelves used in the current frame. Reset and Grow drop all places, so quads using earlier
 * coordinates must be drawn first.
 */
#include "platform/render/TextureAtlas.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>

namespace vt {

TextureAtlas::~TextureAtlas() {
  if (texture_) glDeleteTextures(1, &texture_);
}

bool TextureAtlas::Init(int size, int maxSize) {
  size_ = size;
  maxSize_ = std::max(size, maxSize);
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  Reset();
  // Reset counted itself during this setup, so the count goes back to zero.
  resets_ = 0;
  return texture_ != 0;
}

void TextureAtlas::Grow() {
  if (!CanGrow()) return;
  size_ = std::min(maxSize_, size_ * 2);
  glBindTexture(GL_TEXTURE_2D, texture_);
  // This replaces the storage and loses its pixels, so Reset must follow to forget the old places
  // and write the white block again.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size_, size_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  Reset();
}

void TextureAtlas::Reset() {
  ++resets_;
  resetFrame_ = frame_;
  shelves_.clear();
  entries_.clear();
  nextY_ = 0;
  // A solid white block for untextured quads; sampled at its centre. Its shelf is never emptied.
  int x = 0, y = 0, shelf = 0;
  // With the shelves just cleared, this block lands at 0,0 on shelf 0, which takes the top 9 rows.
  Allocate(8, 8, x, y, shelf);
  std::vector<std::uint8_t> white(8 * 8 * 4, 255);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, 8, 8, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
  Vec2 c((x + 4.f) / size_, (y + 4.f) / size_);
  white_.uvMin = white_.uvMax = c;
}

// The 3 is the two border texels Upload adds plus Allocate's one of padding; the 9 is the white
// block's shelf. At size 1024 the largest picture is 1021 wide and 1012 high.
bool TextureAtlas::FitsEmpty(const Sprite& s) const {
  return s.width + 3 <= size_ && s.height + 3 <= size_ - 9;
}

bool TextureAtlas::Allocate(int w, int h, int& x, int& y, int& shelf) {
  const int pad = 1;
  for (std::size_t i = 0; i < shelves_.size(); ++i) {
    Shelf& sh = shelves_[i];
    // A shelf takes only blocks filling at least about 60% of its height, so low pictures don't
    // waste tall shelves: one 40 high accepts padded heights 24 to 40.
    if (h + pad > sh.height || h + pad < sh.height * 6 / 10) continue;
    if (sh.x + w + pad > size_) continue;
    x = sh.x;
    y = sh.y;
    sh.x += w + pad;
    shelf = static_cast<int>(i);
    return true;
  }
  if (nextY_ + h + pad > size_ || w + pad > size_) return false;
  shelves_.push_back({nextY_, h + pad, w + pad, frame_, {}});
  x = 0;
  y = nextY_;
  nextY_ += h + pad;
  shelf = static_cast<int>(shelves_.size()) - 1;
  return true;
}

bool TextureAtlas::Evict(int w, int h) {
  const int pad = 1;
  int best = -1;
  for (std::size_t i = 1; i < shelves_.size(); ++i) {  // shelf 0 holds the white block
    const Shelf& sh = shelves_[i];
    // A shelf used in this frame may have its coordinates in quads not yet drawn, so it is left
    // alone. The height test matches Allocate's, so the retry after an eviction finds the emptied
    // shelf.
    if (sh.lastUsed >= frame_ || h + pad > sh.height || h + pad < sh.height * 6 / 10) continue;
    if (w + pad > size_) continue;
    if (best < 0 || sh.lastUsed < shelves_[static_cast<std::size_t>(best)].lastUsed)
      best = static_cast<int>(i);
  }
  if (best < 0) return false;
  Shelf& sh = shelves_[static_cast<std::size_t>(best)];
  for (std::uint64_t id : sh.ids) entries_.erase(id);
  sh.ids.clear();
  sh.x = 0;
  ++evictions_;
  return true;
}

void TextureAtlas::Upload(const Sprite& s, int x, int y) {
  int w = s.width + 2, h = s.height + 2;
  scratch_.resize(static_cast<std::size_t>(w) * h * 4);
  for (int yy = 0; yy < h; ++yy) {
    // Clamping repeats the edge texels into the border: for a height of 10, rows 0 and 1 both read
    // source row 0, and rows 10 and 11 both read row 9.
    int sy = std::clamp(yy - 1, 0, s.height - 1);
    for (int xx = 0; xx < w; ++xx) {
      int sx = std::clamp(xx - 1, 0, s.width - 1);
      std::memcpy(&scratch_[(static_cast<std::size_t>(yy) * w + xx) * 4], s.At(sx, sy), 4);
    }
  }
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, scratch_.data());
}

bool TextureAtlas::Lookup(const Sprite& s, Region& out) {
  auto it = entries_.find(s.id);
  if (it != entries_.end() && it->second.version == s.version) {
    shelves_[static_cast<std::size_t>(it->second.shelf)].lastUsed = frame_;
    out = it->second.region;
    return true;
  }
  // Upload reads width x height x 4 bytes and clamps to the last row and column, so empty or short
  // pictures must stop here.
  if (s.width <= 0 || s.height <= 0 ||
      s.pixels.size() < static_cast<std::size_t>(s.width) * s.height * 4)
    return false;
  int x = 0, y = 0, shelf = 0;
  if (it != entries_.end() && it->second.width == s.width && it->second.height == s.height) {
    // Same sprite, new pixels: reuse its place.
    Region r = it->second.region;
    // Recovers the block's corner from the stored coordinates, rounding off float error: for x =
    // 13 at size 1024, uvMin.x is 14/1024, which gives 14.5, cut to 14, less the border 13.
    x = static_cast<int>(r.uvMin.x * size_ + 0.5f) - 1;
    y = static_cast<int>(r.uvMin.y * size_ + 0.5f) - 1;
    Upload(s, x, y);
    it->second.version = s.version;
    shelves_[static_cast<std::size_t>(it->second.shelf)].lastUsed = frame_;
    out = r;
    return true;
  }
  if (!Allocate(s.width + 2, s.height + 2, x, y, shelf) &&
      !(Evict(s.width + 2, s.height + 2) && Allocate(s.width + 2, s.height + 2, x, y, shelf)))
    return false;
  Upload(s, x, y);
  Region r;
  r.uvMin = Vec2((x + 1.f) / size_, (y + 1.f) / size_);
  r.uvMax = Vec2((x + 1.f + s.width) / size_, (y + 1.f + s.height) / size_);
  if (it != entries_.end()) {
    // Resized: its old place stays unused until that shelf is emptied or the atlas reset.
    auto& ids = shelves_[static_cast<std::size_t>(it->second.shelf)].ids;
    ids.erase(std::remove(ids.begin(), ids.end(), s.id), ids.end());
  }
  entries_[s.id] = {r, s.version, s.width, s.height, shelf};
  shelves_[static_cast<std::size_t>(shelf)].ids.push_back(s.id);
  shelves_[static_cast<std::size_t>(shelf)].lastUsed = frame_;
  out = r;
  return true;
}

}  // namespace vt
