// InfoDataNode: one entry of a song's note chart as the spawner keeps it: the row's type code,
// its position along the track already scaled into scene units, and the tube-light flag.
// Needs: nothing.
#pragma once

#include <cstdint>

struct InfoDataNode {
  std::int32_t type = 0;     // node type code (see InfoNode for the table)
  float zpos = 0.f;          // scene units along +z from the track container's origin
  bool isTubeLight = false;  // the chart's "typeothermap" was exactly 1

  InfoDataNode() = default;
  InfoDataNode(std::int32_t type_, float zpos_, bool isTubeLight_)
      : type(type_), zpos(zpos_), isTubeLight(isTubeLight_) {}
};
