// TextCache: rasterized text runs (white glyphs) keyed by text, pixel size and weight, so a
// label that does not change is rasterized once. Entries unused for a while are dropped at the
// end of a frame. Needs: FontLibrary. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "platform/widgets/Sprite.h"

namespace vt {

class TextCache {
 public:
  // The run's picture; stays valid until EndFrame drops it. With a blur radius (pixels) the
  // picture is the run's soft glow instead, padded by that radius on every side.
  static const Sprite* Get(const std::string& utf8, int pixelSize, bool bold, int blurRadius = 0);
  // Ages the entries and drops those unused for `keepFrames` frames.
  static void EndFrame(int keepFrames = 90);
  static std::size_t size() { return entries().size(); }
  static void Clear() { entries().clear(); }

 private:
  struct Entry {
    SpritePtr sprite;
    std::int64_t lastUsed = 0;
  };
  using Key = std::tuple<std::string, int, bool, int>;
  static std::map<Key, Entry>& entries();
  static inline std::int64_t frame_ = 0;
};

}  // namespace vt
