// MeshRenderer: draws a mesh with a material at its object's world placement while the object
// is active and the component enabled. Objects sharing a mesh and blend mode are drawn together
// in one instanced call. Needs: Mesh, Material.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace vt {

class MeshRenderer : public Component {
 public:
  MeshPtr mesh;
  MaterialPtr material;

  MeshRenderer();
  MeshRenderer(MeshPtr m, MaterialPtr mat);
  ~MeshRenderer() override;

  static const std::vector<MeshRenderer*>& All();
};

}  // namespace vt
