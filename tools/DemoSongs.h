// DemoSongs: the songs of the demo catalog, in catalog order (position = level id). Changing a
// recipe here changes the generated song, chart and level file of that level.
#pragma once

#include <vector>

#include "tools/SongRecipe.h"

namespace vt::tools {

class DemoSongs {
 public:
  static const std::vector<SongRecipe>& All();
  static const char* KeyName(const SongRecipe& r);  // "A minor"
  static const char* StyleName(SongStyle s);
};

}  // namespace vt::tools
