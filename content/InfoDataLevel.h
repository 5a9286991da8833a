// InfoDataLevel: one song of the catalog, read at boot into DataManager::listLevels. The level id
// of a song is its position in that list, not idLevel (the catalog's own number, kept unused).
#pragma once

#include <string>
#include <utility>

struct InfoDataLevel {
  int idLevel = 0;        // the catalog's own "id"; not the level id
  std::string nameLevel;  // title
  std::string singer;     // artist
  float timesong = 0.f;   // run length in seconds
  int status = 0;         // tag: 0 none, 1 new, 2 hot
  float sizeball = 0.f;   // chart position scale (a whole number)

  InfoDataLevel() = default;
  InfoDataLevel(int idLevel, std::string nameLevel, std::string singer, float timesong, int status,
                float sizeball)
      : idLevel(idLevel),
        nameLevel(std::move(nameLevel)),
        singer(std::move(singer)),
        timesong(timesong),
        status(status),
        sizeball(sizeball) {}
};
