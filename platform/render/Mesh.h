// Mesh: triangle geometry (positions, normals, texture coordinates, indices) and the standard
// shapes the scene is built from: box, sphere, cylinder, open tube segment (seen from inside),
// plane and quad. All standard shapes are one unit across (sphere and cylinder radius 0.5),
// centred on the origin, so a transform's scale is the object's size. Shared instances of the
// standard shapes batch together. Plain data: the renderer uploads it. Needs: engine math.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace vt {

class Mesh {
 public:
  std::string name;
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;
  std::vector<std::uint32_t> indices;
  const std::uint64_t id;
  std::uint32_t version = 0;  // bump after editing the arrays

  Mesh();

  // Standard shapes (fresh meshes).
  static std::shared_ptr<Mesh> Box();
  static std::shared_ptr<Mesh> Sphere(int segments = 16, int rings = 10);
  // Along y, closed with caps.
  static std::shared_ptr<Mesh> Cylinder(int segments = 20);
  // Inside of a tube along +z from z = 0 to z = 1, radius 1, normals pointing inwards; uv.x goes
  // once around (0 at the bottom), uv.y along the segment.
  static std::shared_ptr<Mesh> TubeSegment(int segments = 32);
  // Horizontal 1 x 1 square in x-z, facing up.
  static std::shared_ptr<Mesh> Plane();
  // 1 x 1 square in x-y, facing -z (towards a camera that looks along +z).
  static std::shared_ptr<Mesh> Quad();

  // Process-wide shared copies, so objects built from them draw in one batch.
  static const std::shared_ptr<Mesh>& SharedBox();
  static const std::shared_ptr<Mesh>& SharedSphere();
  static const std::shared_ptr<Mesh>& SharedCylinder();
  static const std::shared_ptr<Mesh>& SharedTube();
  static const std::shared_ptr<Mesh>& SharedPlane();
  static const std::shared_ptr<Mesh>& SharedQuad();
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace vt
