/*
 * Assembles a car out of scaled and rotated boxes, spheres and cylinders, all direct children of
 * one root object. Build first makes the materials, deriving several from the paint and accent
 * colours in the options, and then calls Part once per piece with a shared mesh and one of those
 * materials. Positions are relative to the root, so moving the root moves the whole car.
 */
#include "art/CarModel.h"

#include "platform/engine/Engine.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

namespace vt {

namespace {

// Creates the child in the parent's own engine, so `parent` must not be null. The angles are in
// degrees, as the 90 that lays the wheels on their side shows.
GameObject* Part(GameObject* parent, const char* name, const MeshPtr& mesh, const MaterialPtr& mat,
                 Vec3 pos, Vec3 scale, Vec3 euler = Vec3(0.f)) {
  GameObject* o = parent->engine().CreateObject(name, parent);
  o->transform.localPosition = pos;
  o->transform.localScale = scale;
  o->transform.SetLocalEulerAngles(euler);
  o->AddComponent<MeshRenderer>(mesh, mat);
  return o;
}

}  // namespace

GameObject* CarModel::Build(GameObject* parent, const Options& o) {
  // Without a parent the object goes to the current engine, which must already exist.
  Engine& e = parent ? parent->engine() : *Engine::current();
  GameObject* root = e.CreateObject(o.name, parent);

  // Made on each call because the colours come from the options; pieces of one car share them, so
  // changing the body material recolours body, nose and roof together.
  auto body = Material::Create("CarBody", o.body);
  body->rim = 0.8f;
  body->emission = Color(o.body.r * 0.12f, o.body.g * 0.12f, o.body.b * 0.12f);
  auto dark = Material::Create("CarDark", Color::RGB(0x10132E));
  dark->rim = 0.5f;
  auto glass = Material::Create(
      "CarGlass", Color(o.accent.r * 0.35f, o.accent.g * 0.5f, o.accent.b * 0.6f, 0.75f));
  glass->emission = Color(o.accent.r * 0.15f, o.accent.g * 0.25f, o.accent.b * 0.3f);
  glass->rim = 1.f;
  auto strip = Material::Create("CarStrip", o.accent);
  strip->lit = false;
  strip->emission = Color(o.accent.r * 0.6f, o.accent.g * 0.6f, o.accent.b * 0.6f);
  auto head = Material::Create("CarHeadlight", Color(1.f, 0.97f, 0.85f));
  head->lit = false;
  head->emission = Color(0.6f, 0.6f, 0.5f);
  head->glow = 5.f;
  head->glowColor = Color(1.f, 0.95f, 0.7f, 0.55f);
  auto tail = Material::Create("CarTaillight", Color(1.f, 0.12f, 0.25f));
  tail->lit = false;
  tail->emission = Color(0.8f, 0.05f, 0.1f);
  // Takes its hue from the paint, so the light under the car follows the body colour.
  auto under = Material::Create("CarUnderglow", Color(o.body.r, o.body.g, o.body.b, 0.f));
  under->additive = true;
  under->glow = 1.f;
  under->glowColor = Color(o.body.r, o.body.g, o.body.b, 0.5f);

  const MeshPtr& box = Mesh::SharedBox();
  const MeshPtr& sphere = Mesh::SharedSphere();
  const MeshPtr& cyl = Mesh::SharedCylinder();

  Part(root, "Body", box, body, {0.f, 0.34f, 0.f}, {1.0f, 0.26f, 1.9f});
  Part(root, "Nose", box, body, {0.f, 0.3f, 1.02f}, {0.92f, 0.16f, 0.42f}, {14.f, 0.f, 0.f});
  Part(root, "Skirt", box, dark, {0.f, 0.2f, 0.f}, {1.06f, 0.1f, 1.7f});
  Part(root, "Cabin", box, glass, {0.f, 0.58f, -0.12f}, {0.72f, 0.24f, 0.86f});
  Part(root, "Roof", box, body, {0.f, 0.71f, -0.18f}, {0.6f, 0.04f, 0.56f});
  Part(root, "Wing", box, dark, {0.f, 0.7f, -0.9f}, {1.14f, 0.05f, 0.26f});
  Part(root, "WingEdge", box, strip, {0.f, 0.73f, -1.03f}, {1.14f, 0.02f, 0.02f});
  Part(root, "StrutL", box, dark, {-0.32f, 0.56f, -0.9f}, {0.05f, 0.24f, 0.1f});
  Part(root, "StrutR", box, dark, {0.32f, 0.56f, -0.9f}, {0.05f, 0.24f, 0.1f});
  // Centred just beyond the body's half width of 0.5, so that the strips stand out from its sides
  // instead of being buried in them.
  Part(root, "StripL", box, strip, {-0.505f, 0.36f, 0.05f}, {0.02f, 0.04f, 1.6f});
  Part(root, "StripR", box, strip, {0.505f, 0.36f, 0.05f}, {0.02f, 0.04f, 1.6f});
  for (int i = 0; i < 4; ++i) {
    // Even indices are at -x and odd ones at +x; the first two are at the front (+z), the last two
    // at the rear.
    float x = (i % 2 == 0) ? -0.52f : 0.52f;
    float z = (i < 2) ? 0.62f : -0.62f;
    // The height 0.19 is half the wheel's 0.38 diameter, which puts its lowest point on y = 0;
    // change both together.
    Part(root, "Wheel", cyl, dark, {x, 0.19f, z}, {0.38f, 0.2f, 0.38f}, {0.f, 0.f, 90.f});
    // The hub is as thick as the wheel, so it is moved 4% outwards, from 0.52 to about 0.541, to
    // show beyond the wheel's outer face.
    Part(root, "Hub", cyl, strip, {x * 1.04f, 0.19f, z}, {0.2f, 0.2f, 0.2f}, {0.f, 0.f, 90.f});
  }
  Part(root, "HeadL", sphere, head, {-0.33f, 0.34f, 1.2f}, {0.12f, 0.08f, 0.06f});
  Part(root, "HeadR", sphere, head, {0.33f, 0.34f, 1.2f}, {0.12f, 0.08f, 0.06f});
  Part(root, "Tail", box, tail, {0.f, 0.42f, -0.96f}, {0.9f, 0.06f, 0.03f});
  Part(root, "Underglow", sphere, under, {0.f, 0.05f, 0.f}, {2.2f, 0.1f, 2.8f});
  return root;
}

}  // namespace vt
