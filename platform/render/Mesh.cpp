/*
 * Builds the vertex and index arrays of the standard shapes in memory, with no graphics calls. A
 * builder allocates a fresh mesh, whose constructor draws a new id, then appends vertices through
 * one helper that keeps positions, normals and texture coordinates the same length, and finally
 * writes triangle indices into them. The Shared functions run a builder on first use and keep the
 * result, so later callers get the same mesh and the same id.
 */
#include "platform/render/Mesh.h"

#include <atomic>
#include <cmath>

namespace vt {

namespace {
// Ids start at 1, and the atomic increment keeps them distinct even when meshes are made on
// several threads. The renderer keys its GPU buffers by id, so a repeated id would draw the wrong
// geometry.
std::uint64_t NextMeshId() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

void AddVertex(Mesh& m, Vec3 p, Vec3 n, Vec2 uv) {
  m.positions.push_back(p);
  m.normals.push_back(n);
  m.uvs.push_back(uv);
}
}  // namespace

Mesh::Mesh() : id(NextMeshId()) {}

MeshPtr Mesh::Box() {
  auto m = std::make_shared<Mesh>();
  m->name = "Box";
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vec3& n : normals) {
    // The tangent must not be parallel to the normal, or the cross product is zero and the face
    // collapses. The two y faces take x and the rest take y: n = (1, 0, 0) gives u = (0, 1, 0) and
    // v = (0, 0, 1), so the first corner is (0.5, -0.5, -0.5).
    Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    Vec3 v = glm::cross(n, u);
    // Faces do not share corners because each needs its own normal: the base runs 0, 4, 8 and so
    // on, for 24 vertices in total.
    auto base = static_cast<std::uint32_t>(m->positions.size());
    Vec3 c = n * 0.5f;
    AddVertex(*m, c - u * 0.5f - v * 0.5f, n, {0, 0});
    AddVertex(*m, c + u * 0.5f - v * 0.5f, n, {1, 0});
    AddVertex(*m, c + u * 0.5f + v * 0.5f, n, {1, 1});
    AddVertex(*m, c - u * 0.5f + v * 0.5f, n, {0, 1});
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m->indices.push_back(base + i);
  }
  return m;
}

MeshPtr Mesh::Sphere(int seg, int rings) {
  auto m = std::make_shared<Mesh>();
  m->name = "Sphere";
  for (int r = 0; r <= rings; ++r) {
    // Both counts must be positive because they are divisors. The loops include the end value, so
    // the seam column is stored twice and u reaches 1 there instead of jumping back to 0: 16
    // segments and 10 rings give 17 x 11 = 187 vertices.
    float v = static_cast<float>(r) / rings;
    float phi = v * Mathf::PI;
    for (int s = 0; s <= seg; ++s) {
      float u = static_cast<float>(s) / seg;
      float th = u * 2.f * Mathf::PI;
      Vec3 n(std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th));
      AddVertex(*m, n * 0.5f, n, {u, v});
    }
  }
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < seg; ++s) {
      // A row holds seg + 1 vertices, so b lies straight below a in the next ring. With seg = 16,
      // r = 1 and s = 2, a is 19 and b is 36.
      std::uint32_t a = static_cast<std::uint32_t>(r * (seg + 1) + s),
                    b = a + static_cast<std::uint32_t>(seg + 1);
      for (std::uint32_t i : {a, b, a + 1, a + 1, b, b + 1}) m->indices.push_back(i);
    }
  return m;
}

MeshPtr Mesh::Cylinder(int seg) {
  auto m = std::make_shared<Mesh>();
  m->name = "Cylinder";
  for (int s = 0; s <= seg; ++s) {
    float u = static_cast<float>(s) / seg, th = u * 2.f * Mathf::PI;
    Vec3 n(std::cos(th), 0, std::sin(th));
    // Column s owns vertices 2s (bottom) and 2s + 1 (top), which is what the index loop below
    // counts on.
    AddVertex(*m, n * 0.5f + Vec3(0, -0.5f, 0), n, {u, 0});
    AddVertex(*m, n * 0.5f + Vec3(0, 0.5f, 0), n, {u, 1});
  }
  for (int s = 0; s < seg; ++s) {
    std::uint32_t a = static_cast<std::uint32_t>(s * 2);
    for (std::uint32_t i : {a, a + 1, a + 2, a + 2, a + 1, a + 3}) m->indices.push_back(i);
  }
  for (float y : {-0.5f, 0.5f}) {
    Vec3 n(0, y > 0 ? 1.f : -1.f, 0);
    // The caps repeat the rim because their normals point along y. The rim starts at centre + 1,
    // and the last fan triangle ends at centre + 1 + seg, the duplicate of the first rim vertex.
    auto centre = static_cast<std::uint32_t>(m->positions.size());
    AddVertex(*m, Vec3(0, y, 0), n, {0.5f, 0.5f});
    for (int s = 0; s <= seg; ++s) {
      float th = static_cast<float>(s) / seg * 2.f * Mathf::PI;
      AddVertex(*m, Vec3(std::cos(th) * 0.5f, y, std::sin(th) * 0.5f), n,
                {0.5f + std::cos(th) * 0.5f, 0.5f + std::sin(th) * 0.5f});
    }
    for (int s = 0; s < seg; ++s)
      for (std::uint32_t i : {centre, centre + 1 + static_cast<std::uint32_t>(s),
                              centre + 2 + static_cast<std::uint32_t>(s)})
        m->indices.push_back(i);
  }
  return m;
}

MeshPtr Mesh::TubeSegment(int seg) {
  auto m = std::make_shared<Mesh>();
  m->name = "Tube";
  for (int s = 0; s <= seg; ++s) {
    float u = static_cast<float>(s) / seg;
    // Start at the bottom (-y) so lane lines on the floor are symmetric about u = 0.
    float th = -Mathf::PI / 2.f + u * 2.f * Mathf::PI;
    // At u = 0 the angle is -pi / 2, so p is (0, -1, 0) and the inward normal is (0, 1, 0).
    Vec3 p(std::cos(th), std::sin(th), 0);
    Vec3 n = -p;
    AddVertex(*m, p, n, {u, 0});
    AddVertex(*m, p + Vec3(0, 0, 1), n, {u, 1});
  }
  for (int s = 0; s < seg; ++s) {
    std::uint32_t a = static_cast<std::uint32_t>(s * 2);
    for (std::uint32_t i : {a, a + 2, a + 1, a + 1, a + 2, a + 3}) m->indices.push_back(i);
  }
  return m;
}

MeshPtr Mesh::Plane() {
  auto m = std::make_shared<Mesh>();
  m->name = "Plane";
  Vec3 n(0, 1, 0);
  AddVertex(*m, {-0.5f, 0, -0.5f}, n, {0, 0});
  AddVertex(*m, {0.5f, 0, -0.5f}, n, {1, 0});
  AddVertex(*m, {0.5f, 0, 0.5f}, n, {1, 1});
  AddVertex(*m, {-0.5f, 0, 0.5f}, n, {0, 1});
  // This order gives a right-hand normal of +y, the same as n.
  m->indices = {0, 2, 1, 0, 3, 2};
  return m;
}

MeshPtr Mesh::Quad() {
  auto m = std::make_shared<Mesh>();
  m->name = "Quad";
  Vec3 n(0, 0, -1);
  AddVertex(*m, {-0.5f, -0.5f, 0}, n, {0, 0});
  AddVertex(*m, {0.5f, -0.5f, 0}, n, {1, 0});
  AddVertex(*m, {0.5f, 0.5f, 0}, n, {1, 1});
  AddVertex(*m, {-0.5f, 0.5f, 0}, n, {0, 1});
  m->indices = {0, 1, 2, 0, 2, 3};
  return m;
}

// The static is initialised once, even with concurrent first calls. The pointer is const but the
// mesh behind it is not, so an edit through it shows in everything that shares it.
const MeshPtr& Mesh::SharedBox() {
  static MeshPtr m = Box();
  return m;
}
const MeshPtr& Mesh::SharedSphere() {
  static MeshPtr m = Sphere();
  return m;
}
const MeshPtr& Mesh::SharedCylinder() {
  static MeshPtr m = Cylinder();
  return m;
}
const MeshPtr& Mesh::SharedTube() {
  static MeshPtr m = TubeSegment();
  return m;
}
const MeshPtr& Mesh::SharedPlane() {
  static MeshPtr m = Plane();
  return m;
}
const MeshPtr& Mesh::SharedQuad() {
  static MeshPtr m = Quad();
  return m;
}

}  // namespace vt
