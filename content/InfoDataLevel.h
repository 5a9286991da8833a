// InfoDataLevel: one song of the catalog, read at boot into DataManager::listLevels.
#pragma once

#include <string>

struct InfoDataLevel {
  int idLevel = 0;        // position in the catalog list (the level id)
  std::string nameLevel;  // title
  std::string singer;     // artist
  float timesong = 0.f;   // run length in seconds
  int status = 0;         // tag: 0 none, 1 new, 2 hot
  float sizeball = 0.f;   // chart position scale
};
