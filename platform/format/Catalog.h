// Catalog: the song catalog text ("Level" array of six-field entries) as the tools write and
// extend it. Field order on output is id, name, singer, timesong, status, sizeball; sizeball is
// always written as a whole number because the game drops any fraction when reading it.
#pragma once

#include <string>
#include <vector>

namespace vt::tools {

struct CatalogEntry {
  int id = 0;
  std::string name;
  std::string singer;
  double timesong = 0;  // seconds
  int status = 0;       // 0 none, 1 new, 2 hot
  int sizeball = 1;
};

class Catalog {
 public:
  std::vector<CatalogEntry> entries;

  // Lenient: keys the game would read as 0 / empty read the same way here. The linter does the
  // strict checks; this only fails on text that is not a catalog at all.
  bool Parse(const std::string& text, std::string& err);
  std::string ToJson() const;
  // The next free catalog id (largest id + 1, 0 for an empty catalog).
  int NextId() const;
};

}  // namespace vt::tools
