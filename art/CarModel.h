// CarModel: the player's car as a template built from primitive parts: a low body with neon side
// strips, a glass cabin, a rear wing, four wheels with glowing hubs, head and tail lights and a
// soft underglow. About 1.1 units wide and 2 long, wheels on y = 0, nose towards +z.
// Needs: MeshRenderer, Mesh, Material.
#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/render/Material.h"

namespace vt {

class CarModel {
 public:
  struct Options {
    Color body{1.f, 0.17f, 0.84f, 1.f};   // magenta paint
    Color accent{0.1f, 0.94f, 1.f, 1.f};  // cyan strips and hubs
    std::string name = "Car";
  };
  // Builds the car under `parent` (nullptr: a root object) and returns its root object.
  static GameObject* Build(GameObject* parent, const Options& options);
  static GameObject* Build(GameObject* parent) { return Build(parent, Options{}); }
};

}  // namespace vt
