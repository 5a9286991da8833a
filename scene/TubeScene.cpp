// Builds the tube area of the play scene: the TubeController with the tube (an eight-sided
// neon tunnel of segments, each twisted a little further about the travel axis in the scene, so
// that the first light show visibly twists the straightened tube back into a spiral while the
// whole tube turns), its light layers and hit-light layer, the wind and hit-spark effects, and
// the looping scenery that streams past the car: road deck, rails and light arches, in segments
// laid end to end along the track that jump ahead when the camera's trigger reaches them.
//
// Geometry shared with the other areas: the car sits at the world origin on a road at y = 0,
// lanes at x -2..2, the camera races at (0, 3, -4) looking along +z; the tube stands still
// around them (axis at y = kTubeAxisY, from behind the camera to past the fog) while the rows and
// the scenery travel along -z inside the track container, which this builder makes when nobody
// has yet (the track area adds its SpawnNode to it and finds the LoopMapOther segments there).
// Needs: engine, physics, render (Mesh, Material, ParticleSystem, RenderSettings);
// TubeController, LoopMapOther, ParticeControl, BGController.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "art/NeonPalette.h"
#include "platform/automation/Registry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "run/BGController.h"
#include "run/LoopMapOther.h"
#include "run/ParticeControl.h"
#include "run/TubeController.h"
#include "scene/Builders.h"
#include "scene/SceneKit.h"

using namespace vt;
using scenekit::Child;
using scenekit::Draw;

namespace {

constexpr int kTubeSides = 8;
constexpr float kTubeRadius = 5.2f;  // to the corners of the octagon
constexpr float kTubeAxisY = 3.6f;   // the lower faces stay under the road to its edges
constexpr float kSegmentLength = 6.f;
constexpr int kSegments = 28;
constexpr float kTubeStartZ = -12.f;  // behind the camera
constexpr float kTwistStep = 5.5f;    // degrees per segment in the scene's spiral (< 180 in all)
constexpr int kHitLightSegments = 9;  // the hit light covers the part of the tube near the car

constexpr float kLoopLength = 40.f;  // one scenery segment
constexpr int kLoopSegments = 5;
constexpr float kLoopStartZ = -12.f;
constexpr float kArchSpacing = 8.f;
constexpr float kRoadWidth = 5.f;  // lane borders at -2.5 .. 2.5
constexpr float kCameraY = 3.f;    // height of the camera's trigger while racing

Color Scaled(const Color& c, float k) { return Color(c.r * k, c.g * k, c.b * k, c.a); }
Color WithAlpha(const Color& c, float a) { return Color(c.r, c.g, c.b, a); }

struct TubeLook {
  MaterialPtr wallA, wallB;         // the tube's body, two line colours
  std::vector<MaterialPtr> lights;  // walls cyan, walls magenta, seam rings (the last)
  MaterialPtr hit;                  // the hit light
  MaterialPtr road, railL, railR, archA, archB;
};

const MeshPtr& TubeMesh() {
  static const MeshPtr mesh = Mesh::TubeSegment(kTubeSides);
  return mesh;
}

// The hit light's shape: a bright band along each corner of the octagon, just inside the wall,
// in the same space as TubeSegment (radius 1 at the corners, z 0..1). A flash then lights the
// tube's edges rather than washing the whole view in one colour.
const MeshPtr& CornerBandsMesh() {
  static const MeshPtr mesh = [] {
    auto m = std::make_shared<Mesh>();
    m->name = "TubeCornerBands";
    constexpr float kBand = 0.16f;  // fraction of a face on each side of a corner
    constexpr float kInset = 0.985f;
    auto corner = [](int k) {
      const float th = -Mathf::PI / 2.f + 2.f * Mathf::PI * static_cast<float>(k) / kTubeSides;
      return Vec3(std::cos(th), std::sin(th), 0.f);
    };
    for (int k = 0; k < kTubeSides; ++k) {
      const Vec3 c = corner(k) * kInset;
      const Vec3 prev = glm::mix(c, corner(k - 1) * kInset, kBand);
      const Vec3 next = glm::mix(c, corner(k + 1) * kInset, kBand);
      const Vec3 n = -glm::normalize(c);
      const Vec3 halves[2][2] = {{prev, c}, {c, next}};
      for (const auto& half : halves) {
        const Vec3 a = half[0], b = half[1];
        const auto base = static_cast<std::uint32_t>(m->positions.size());
        for (const Vec3& p : {a, b, a + Vec3(0, 0, 1), b + Vec3(0, 0, 1)}) {
          m->positions.push_back(p);
          m->normals.push_back(n);
          m->uvs.push_back(Vec2(0.f));
        }
        for (std::uint32_t i : {0u, 1u, 2u, 2u, 1u, 3u}) m->indices.push_back(base + i);
      }
    }
    return MeshPtr(m);
  }();
  return mesh;
}

MaterialPtr Wall(const char* name, const Color& line) {
  auto m = Material::Create(name, Color::RGB(0x0A0E30));
  m->lit = false;
  m->rim = 0.f;
  m->emission = Color(0.012f, 0.016f, 0.06f);
  m->linesAround = kTubeSides * 2;  // the corners and the middle of every face
  m->linesAlong = 0;                // no rings: the tube stands still while everything races
  m->lineWidth = 0.03f;
  m->lineColor = line;
  m->renderQueue = 100;  // a backdrop: drawn after what it surrounds
  return m;
}

MaterialPtr Light(const char* name, const Color& glow, const Color& line, int around, int along) {
  auto m = Material::Create(name, Color(0.f, 0.f, 0.f, 0.f));
  m->additive = true;
  m->lit = false;
  m->emission = glow;
  m->linesAround = around;
  m->linesAlong = along;
  m->lineWidth = 0.05f;
  m->lineColor = line;
  return m;
}

TubeLook MakeLook() {
  using namespace NeonPalette;
  TubeLook l;
  l.wallA = Wall("TubeWallCyan", Color(0.1f, 0.8f, 1.f, 0.9f));
  l.wallB = Wall("TubeWallMagenta", Color(1.f, 0.2f, 0.85f, 0.9f));
  // Light layers start dark; the light shows fade them in and out.
  l.lights.push_back(
      Light("TubeLightCyan", Scaled(Cyan, 0.22f), Color(0.6f, 1.f, 1.f, 0.8f), kTubeSides * 2, 2));
  l.lights.push_back(Light("TubeLightMagenta", Scaled(Magenta, 0.22f),
                           Color(1.f, 0.6f, 0.95f, 0.8f), kTubeSides * 2, 2));
  l.lights.push_back(
      Light("TubeLightRing", Color(0.9f, 0.9f, 1.f), Color(1.f, 1.f, 1.f, 1.f), 0, 0));
  // The hit light: its colour and alpha are the controller's.
  l.hit = Light("TubeHitLight", Color(0.f, 0.f, 0.f), Color(0.f, 0.f, 0.f, 0.f), 0, 0);
  l.hit->color = Color(0.f, 1.f, 1.f, 0.f);

  l.road = Material::Create("Road", Color::RGB(0x070A24));
  l.road->lit = false;
  l.road->emission = Color(0.01f, 0.012f, 0.05f);
  l.road->linesAround = 5;  // lane borders
  l.road->linesAlong = 10;  // a line across every 4 units: the road visibly races
  l.road->lineWidth = 0.025f;
  l.road->lineColor = Color(0.3f, 0.45f, 1.f, 0.55f);
  l.railL = Material::Create("RailMagenta", Magenta);
  l.railL->lit = false;
  l.railL->emission = Scaled(Magenta, 0.6f);
  l.railR = Material::Create("RailCyan", Cyan);
  l.railR->lit = false;
  l.railR->emission = Scaled(Cyan, 0.6f);
  l.archA = Material::Create("ArchCyan", WithAlpha(Cyan, 0.85f));
  l.archA->additive = true;
  l.archA->lit = false;
  l.archA->emission = Scaled(Cyan, 0.3f);
  l.archB = Material::Create("ArchViolet", WithAlpha(Violet, 0.9f));
  l.archB->additive = true;
  l.archB->lit = false;
  l.archB->emission = Scaled(Magenta, 0.35f);
  return l;
}

// The tube under ListTube: segments with their light layers, twisted into the scene's spiral.
void BuildSegments(Engine& e, GameObject* listTube, TubeController* tube, const TubeLook& look) {
  for (int i = 0; i < kSegments; ++i) {
    GameObject* seg = Child(e, "Tube" + std::to_string(i), listTube,
                            Vec3(0.f, 0.f, kTubeStartZ + i * kSegmentLength),
                            Vec3(kTubeRadius, kTubeRadius, kSegmentLength));
    seg->transform.SetLocalEulerAngles(Vec3(0.f, 0.f, kTwistStep * static_cast<float>(i)));
    Draw(seg, TubeMesh(), (i % 4 == 3) ? look.wallB : look.wallA);
    // The layers sit just inside the wall, in the segment's own (scaled) space.
    Draw(Child(e, "Light", seg, Vec3(0.f), Vec3(0.985f, 0.985f, 1.f)), TubeMesh(),
         look.lights[static_cast<std::size_t>(i % 2)]);
    Draw(Child(e, "Ring", seg, Vec3(0.f), Vec3(0.97f, 0.97f, 0.05f)), TubeMesh(),
         look.lights.back());
    if (i < kHitLightSegments) Draw(Child(e, "HitLight", seg), CornerBandsMesh(), look.hit);
    tube->lstTube.push_back(&seg->transform);
  }
}

// The wind: bright motes rushing down the tube past the car.
ParticeControl* BuildWind(Engine& e, GameObject* parent) {
  GameObject* obj = Child(e, "ParWind", parent, Vec3(0.f, kTubeAxisY, 70.f));
  obj->AddComponent<ParticleSystem>()->Apply({
      .emissionRate = 110.f,
      .playOnAwake = false,
      .startLifetime = 1.5f,
      .lifetimeJitter = 0.2f,
      .startSpeed = 70.f,
      .speedJitter = 0.25f,
      .startSize = 0.12f,
      .endSizeFactor = 1.f,
      .direction = Vec3(0.f, 0.f, -1.f),
      .spreadAngle = 0.f,
      .boxExtents = Vec3(kTubeRadius * 0.75f, kTubeRadius * 0.7f, 45.f),
      .maxParticles = 300,
      .intensity = 1.4f,
      .colorRows = {{Color(0.7f, 0.95f, 1.f, 0.f), Color(0.7f, 0.95f, 1.f, 0.9f),
                     Color(1.f, 0.5f, 0.95f, 0.6f), Color(1.f, 0.5f, 0.95f, 0.f)}},
  });
  return obj->AddComponent<ParticeControl>();
}

// Sparks thrown off the walls around the car with every hit flash.
ParticeControl* BuildHitSparks(Engine& e, GameObject* parent) {
  GameObject* obj = Child(e, "ParLightOther", parent, Vec3(0.f, kTubeAxisY, 4.f));
  obj->AddComponent<ParticleSystem>()->Apply({
      .emissionRate = 0.f,
      .burstCount = 28,
      .looping = false,
      .duration = 0.05f,
      .playOnAwake = false,
      .startLifetime = 0.45f,
      .startSpeed = 14.f,
      .speedJitter = 0.5f,
      .startSize = 0.14f,
      .endSizeFactor = 0.2f,
      .direction = Vec3(0.f, 0.f, -1.f),
      .spreadAngle = 20.f,
      .boxExtents = Vec3(kTubeRadius * 0.8f, kTubeRadius * 0.75f, 2.f),
      .drag = 1.f,
      .colorRows = {{Color(1.f, 1.f, 1.f, 1.f), WithAlpha(NeonPalette::Magenta, 0.8f),
                     WithAlpha(NeonPalette::Cyan, 0.f)},
                    {Color(1.f, 1.f, 1.f, 1.f), WithAlpha(NeonPalette::Cyan, 0.8f),
                     WithAlpha(NeonPalette::Blue, 0.f)}},
  });
  return obj->AddComponent<ParticeControl>();
}

// One scenery segment, local z 0..kLoopLength: road deck, rails and light arches, with the
// trigger at its far end, so it jumps only once all of it is behind the camera.
GameObject* BuildLoopSegment(Engine& e, GameObject* parent, int index, const TubeLook& look) {
  GameObject* seg = Child(e, "LoopMap" + std::to_string(index), parent,
                          Vec3(0.f, 0.f, kLoopStartZ + index * kLoopLength));
  Draw(Child(e, "Road", seg, Vec3(0.f, -0.06f, kLoopLength / 2.f),
             Vec3(kRoadWidth, 1.f, kLoopLength)),
       Mesh::SharedPlane(), look.road);
  Draw(Child(e, "RailL", seg, Vec3(-kRoadWidth / 2.f - 0.12f, -0.02f, kLoopLength / 2.f),
             Vec3(0.1f, 0.1f, kLoopLength)),
       Mesh::SharedBox(), look.railL);
  Draw(Child(e, "RailR", seg, Vec3(kRoadWidth / 2.f + 0.12f, -0.02f, kLoopLength / 2.f),
             Vec3(0.1f, 0.1f, kLoopLength)),
       Mesh::SharedBox(), look.railR);
  const int arches = static_cast<int>(kLoopLength / kArchSpacing);
  for (int k = 0; k < arches; ++k) {
    GameObject* arch = Child(e, "Arch" + std::to_string(k), seg,
                             Vec3(0.f, kTubeAxisY, k * kArchSpacing + kArchSpacing / 2.f),
                             Vec3(kTubeRadius * 0.95f, kTubeRadius * 0.95f, 0.35f));
    Draw(arch, TubeMesh(), (k % 2 == 0) ? look.archA : look.archB);
  }
  seg->AddComponent<BoxCollider>(Vec3(30.f, 30.f, 1.f), Vec3(0.f, kCameraY, kLoopLength));
  auto* loop = seg->AddComponent<LoopMapOther>();
  loop->zPosPlus = kLoopLength * kLoopSegments;
  return seg;
}

void SetRenderLook() {
  RenderSettings::fog = true;
  // The camera's clear colour: the far end of the tunnel melts into the fog.
  RenderSettings::fogColor = Color(0.02f, 0.027f, 0.1f, 1.f);
  RenderSettings::fogStart = 22.f;
  RenderSettings::fogEnd = 115.f;
  RenderSettings::ambientColor = Color(0.35f, 0.3f, 0.55f, 1.f);
  RenderSettings::lightDirection = Vec3(0.2f, -1.f, 0.5f);
  RenderSettings::bloomThreshold = 0.5f;
}

}  // namespace

void BuildTube(SceneContext& ctx) {
  Engine& e = *ctx.engine;
  AutomationRegistry& reg = AutomationRegistry::Get();
  GameObject* world = ctx.world ? ctx.world : ctx.root;
  SetRenderLook();
  const TubeLook look = MakeLook();

  GameObject* obj = e.CreateObject("TubeController", world);
  auto* tube = obj->AddComponent<TubeController>();
  GameObject* listTube = Child(e, "ListTube", obj, Vec3(0.f, kTubeAxisY, 0.f));
  tube->ListTube = &listTube->transform;
  BuildSegments(e, listTube, tube, look);
  tube->lstMatLight = look.lights;
  tube->matTubeLight = look.hit;
  tube->ParWind = BuildWind(e, obj);
  tube->parLightOther = BuildHitSparks(e, obj);
  // Scene start: lights off (the loader's LoadTube does the same before every run).
  for (const MaterialPtr& m : look.lights) m->SetAlpha(0.f);

  GameObject* bg = e.CreateObject("BGController", world);
  bg->AddComponent<BGController>();

  if (!ctx.trackContainer) ctx.trackContainer = e.CreateObject("Track", world);
  GameObject* scenery = Child(e, "LoopMap", ctx.trackContainer);
  std::vector<GameObject*> loops;
  for (int i = 0; i < kLoopSegments; ++i) loops.push_back(BuildLoopSegment(e, scenery, i, look));

  reg.Register("TubeController", obj);
  reg.Register("TubeController.ListTube", listTube);
  for (std::size_t i = 0; i < tube->lstTube.size(); ++i)
    reg.Register("TubeController.lstTube[" + std::to_string(i) + "]", tube->lstTube[i]->gameObject);
  reg.Register("TubeController.ParWind", tube->ParWind->gameObject);
  reg.Register("TubeController.parLightOther", tube->parLightOther->gameObject);
  reg.Register("BGController", bg);
  for (std::size_t i = 0; i < loops.size(); ++i)
    reg.Register("LoopMapOther[" + std::to_string(i) + "]", loops[i]);
}
