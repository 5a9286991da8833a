// Catalog: the song catalog, one reader and writer for the game, the tools and the tests. The
// text is a JSON object whose "Level" array holds one entry per song, in level order (a song's
// level id is its position): {"id", "name", "singer", "timesong", "status", "sizeball"}.
// Reading is the game's: missing or mistyped values read as 0 / empty text, integers are
// truncated from fractions (the game drops any fraction of sizeball). Only text that is not
// JSON or has no "Level" array is refused. Field order on output is the one above; sizeball is
// always written as a whole number. Needs: platform/json.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vt::format {

struct CatalogEntry {
  int id = 0;  // the catalog's own number; the level id is the position
  std::string name;
  std::string singer;
  double timesong = 0;  // seconds
  int status = 0;       // 0 none, 1 new, 2 hot
  int sizeball = 1;
};

class Catalog {
 public:
  std::vector<CatalogEntry> entries;

  bool Parse(std::string_view text, std::string& error);
  std::string ToJson() const;
  // The next free catalog id (largest id + 1, 0 for an empty catalog).
  int NextId() const;
};

}  // namespace vt::format
