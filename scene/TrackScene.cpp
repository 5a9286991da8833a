// Builds the track area of the play scene: the track container with its SpawnNode, the node
// template (five glowing balls, two red spiked obstacles, a glass pane and the row's own
// trigger), the star line with its star box and "notstar" marker, the finish gate, the
// background pieces, and the recycling wall behind the car.
//
// Geometry the other areas rely on: the car sits at the world origin facing +z and the camera
// behind it looks along +z; rows travel along -z inside the container, whose origin starts level
// with the car. Ball slots stand left to right at x -2, -1, 0, 1, 2 (ball 0 rests at -2 and
// sweeps to +2); obstacles at 0, ±1.5, ±2.5. Row content is centred at y = kRowY.
// Needs: engine, physics, render; SpawnNode, InfoNode, InfoNodeTrue, EffectNodeFailse,
// LoopMapOther (found among the tube area's components).
#include <random>
#include <string>

#include "art/NeonPalette.h"
#include "platform/automation/Registry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "run/EffectNodeFailse.h"
#include "run/InfoNode.h"
#include "run/InfoNodeTrue.h"
#include "run/LoopMapOther.h"
#include "run/SpawnNode.h"
#include "scene/Builders.h"
#include "scene/LayerWiring.h"
#include "scene/SceneKit.h"

using namespace vt;
using scenekit::Child;
using scenekit::Draw;

namespace {

constexpr float kRowY = 0.5f;  // height of balls and obstacles above the road
constexpr float kBallDiameter = 0.7f;
constexpr float kRowTriggerZ = 1.0f;  // behind the balls: the car meets the balls first
constexpr float kRowWidth = 9.f;      // wider than the car's travel (±2.5) and the car
constexpr float kWallZ = -20.f;       // recycling wall: behind the camera (z -4), out of view
constexpr float kBallSlotX[5] = {-2.f, -1.f, 0.f, 1.f, 2.f};

struct TrackLook {
  MaterialPtr ball, obstacle, spike, glass, glassShine, glassFrame, star, starLine, finishPost,
      finishBanner, polygon, spaceStar, light, quad;
};

Color Scaled(const Color& c, float k) { return Color(c.r * k, c.g * k, c.b * k, 1.f); }

TrackLook MakeLook() {
  using namespace NeonPalette;
  TrackLook l;
  l.ball = Material::Create("Ball", Green);
  l.ball->emission = Scaled(Green, 0.55f);
  l.ball->rim = 0.9f;
  l.ball->glow = 2.4f;
  l.ball->glowColor = Color(0.2f, 1.f, 0.6f, 0.45f);

  l.obstacle = Material::Create("Obstacle", Red);
  l.obstacle->emission = Scaled(Red, 0.45f);
  l.obstacle->rim = 1.f;
  l.obstacle->glow = 1.9f;
  l.obstacle->glowColor = Color(1.f, 0.1f, 0.2f, 0.5f);
  l.spike = Material::Create("Spike", Color::RGB(0xFF4A5E));
  l.spike->emission = Scaled(Red, 0.6f);
  l.spike->rim = 0.6f;

  // Glass: a faint tint with strong edge light and a thin grid of panes; the frame glows.
  l.glass = Material::Create("Glass", Color(0.7f, 0.92f, 1.f, 0.2f));
  l.glass->emission = Color(0.03f, 0.08f, 0.12f);
  l.glass->rim = 1.f;
  l.glass->linesAround = 4;
  l.glass->linesAlong = 3;
  l.glass->lineWidth = 0.012f;
  l.glass->lineColor = Color(0.85f, 0.97f, 1.f, 0.6f);
  l.glassShine = Material::Create("GlassShine", Color(1.f, 1.f, 1.f, 0.18f));
  l.glassShine->additive = true;
  l.glassShine->lit = false;
  l.glassFrame = Material::Create("GlassFrame", Color(0.75f, 0.95f, 1.f, 1.f));
  l.glassFrame->emission = Color(0.35f, 0.6f, 0.7f);
  l.glassFrame->lit = false;

  l.star = Material::Create("StarBox", Yellow);
  l.star->emission = Scaled(Yellow, 0.5f);
  l.star->rim = 0.9f;
  l.star->glow = 2.4f;
  l.star->glowColor = Color(1.f, 0.8f, 0.2f, 0.5f);
  l.starLine = Material::Create("StarLine", Color(Yellow.r, Yellow.g, Yellow.b, 0.8f));
  l.starLine->additive = true;
  l.starLine->lit = false;

  l.finishPost = Material::Create("FinishPost", White);
  l.finishPost->emission = Scaled(Grey, 0.5f);
  l.finishPost->glow = 0.9f;
  l.finishPost->glowColor = Color(0.8f, 0.85f, 1.f, 0.35f);
  l.finishBanner = Material::Create("FinishBanner", Night);
  l.finishBanner->linesAround = 12;
  l.finishBanner->linesAlong = 2;
  l.finishBanner->lineWidth = 0.5f;  // half of every cell: a chequered look
  l.finishBanner->lineColor = White;
  l.finishBanner->lit = false;

  l.polygon = Material::Create("PolygonBG", Color(Violet.r, Violet.g, Violet.b, 0.08f));
  l.polygon->additive = true;
  l.polygon->lit = false;
  l.polygon->linesAround = 6;
  l.polygon->linesAlong = 40;
  l.polygon->lineWidth = 0.03f;
  l.polygon->lineColor = Color(Violet.r, Violet.g, Violet.b, 0.7f);
  l.spaceStar = Material::Create("SpaceStar", White);
  l.spaceStar->lit = false;
  l.spaceStar->glow = 3.f;
  l.spaceStar->glowColor = Color(0.7f, 0.8f, 1.f, 0.4f);
  l.light = Material::Create("LoopLight", Color(Magenta.r, Magenta.g, Magenta.b, 0.6f));
  l.light->additive = true;
  l.light->lit = false;
  l.quad = Material::Create("LoopQuad", Color(Blue.r, Blue.g, Blue.b, 0.25f));
  l.quad->additive = true;
  l.quad->lit = false;
  return l;
}

// Four-sided spike: base 1 x 1 at y = 0, apex at y = 1, so a scale along y grows it outwards.
const MeshPtr& SpikeMesh() {
  static const MeshPtr mesh = [] {
    auto m = std::make_shared<Mesh>();
    m->name = "Spike";
    const Vec3 apex(0.f, 1.f, 0.f);
    const Vec3 c[4] = {
        {-0.5f, 0.f, 0.5f}, {0.5f, 0.f, 0.5f}, {0.5f, 0.f, -0.5f}, {-0.5f, 0.f, -0.5f}};
    auto tri = [&](Vec3 a, Vec3 b, Vec3 d, Vec2 ua, Vec2 ub, Vec2 ud) {
      Vec3 n = glm::normalize(glm::cross(b - a, d - a));
      auto base = static_cast<std::uint32_t>(m->positions.size());
      for (auto [p, uv] : {std::pair{a, ua}, std::pair{b, ub}, std::pair{d, ud}}) {
        m->positions.push_back(p);
        m->normals.push_back(n);
        m->uvs.push_back(uv);
      }
      for (std::uint32_t i : {0u, 1u, 2u}) m->indices.push_back(base + i);
    };
    for (int i = 0; i < 4; ++i) tri(c[i], c[(i + 1) % 4], apex, {0, 0}, {1, 0}, {0.5f, 1});
    tri(c[0], c[3], c[2], {0, 1}, {0, 0}, {1, 0});
    tri(c[0], c[2], c[1], {0, 1}, {1, 0}, {1, 1});
    return MeshPtr(m);
  }();
  return mesh;
}

// A crown of spikes under `parent`, pointing along the parent's +y.
void AddSpikes(Engine& e, GameObject* parent, const TrackLook& look) {
  const Vec2 at[5] = {
      {0.f, 0.f}, {-0.25f, -0.25f}, {0.25f, -0.25f}, {-0.25f, 0.25f}, {0.25f, 0.25f}};
  for (int i = 0; i < 5; ++i) {
    const float h = i == 0 ? 0.5f : 0.32f;
    GameObject* s = Child(e, "Spike", parent, Vec3(at[i].x, 0.f, at[i].y), Vec3(0.2f, h, 0.2f));
    Draw(s, SpikeMesh(), look.spike);
  }
}

GameObject* MakeObstacle(Engine& e, GameObject* node, int slot, const TrackLook& look) {
  GameObject* o = Child(e, slot == 0 ? "Obstacle0" : "Obstacle1", node, Vec3(0.f, kRowY, 0.f));
  o->tag = "ballfalse";
  o->AddComponent<BoxCollider>(Vec3(0.9f, 0.9f, 0.5f));
  GameObject* body = Child(e, "Body", o, Vec3(0.f), Vec3(0.8f, 0.8f, 0.5f));
  Draw(body, Mesh::SharedBox(), look.obstacle);
  // Gai1 points at the oncoming car, Gai2 up and down; they pulse in counter-phase.
  GameObject* gai1 = Child(e, "Gai1", o, Vec3(0.f, 0.f, -0.25f));
  gai1->transform.SetLocalEulerAngles(Vec3(-90.f, 0.f, 0.f));
  AddSpikes(e, gai1, look);
  GameObject* gai2 = Child(e, "Gai2", o, Vec3(0.f));
  GameObject* top = Child(e, "Top", gai2, Vec3(0.f, 0.4f, 0.f));
  AddSpikes(e, top, look);
  GameObject* bottom = Child(e, "Bottom", gai2, Vec3(0.f, -0.4f, 0.f));
  bottom->transform.SetLocalEulerAngles(Vec3(0.f, 0.f, 180.f));
  AddSpikes(e, bottom, look);
  auto* eff = o->AddComponent<EffectNodeFailse>();
  eff->Gai1 = &gai1->transform;
  eff->Gai2 = &gai2->transform;
  return o;
}

// One row: the node object carries the InfoNode and the row's own trigger.
GameObject* MakeNode(Engine& e, GameObject* parent, const TrackLook& look) {
  GameObject* node = e.CreateObject("Node", parent);
  // The row's own trigger is tagged "wallspawn": the car counts one step of the progress line
  // for each row it passes, and the recycling wall recycles the row.
  node->tag = "wallspawn";
  node->AddComponent<BoxCollider>(Vec3(kRowWidth, 3.f, 0.2f), Vec3(0.f, 1.f, kRowTriggerZ));
  auto* info = node->AddComponent<InfoNode>();

  for (int i = 0; i < 5; ++i) {
    std::string name = "Ball" + std::to_string(i);
    GameObject* b =
        Child(e, name.c_str(), node, Vec3(kBallSlotX[i], kRowY, 0.f), Vec3(kBallDiameter));
    b->tag = "balltrue";
    b->AddComponent<SphereCollider>(0.5f);
    Draw(b, Mesh::SharedSphere(), look.ball);
    b->AddComponent<InfoNodeTrue>()->nodeParrent = info;
    b->SetActive(false);
    info->lstNodeTrue.push_back(b);
  }
  for (int i = 0; i < 2; ++i) {
    GameObject* o = MakeObstacle(e, node, i, look);
    o->SetActive(false);
    info->lstNodeFalse.push_back(o);
  }
  info->EffectFail1 = info->lstNodeFalse[0]->GetComponent<EffectNodeFailse>();
  info->EffectFail2 = info->lstNodeFalse[1]->GetComponent<EffectNodeFailse>();

  // The glass pane across the whole tube (the car breaks it) with two streaks of reflected
  // light, and its glowing frame, which stays when the pane is broken.
  GameObject* glass = Child(e, "NodeConvert", node, Vec3(0.f, 1.2f, 0.f));
  glass->tag = "convert";
  glass->AddComponent<BoxCollider>(Vec3(6.f, 3.2f, 0.06f));
  Draw(Child(e, "Pane", glass, Vec3(0.f), Vec3(6.f, 3.2f, 0.06f)), Mesh::SharedBox(), look.glass);
  const struct {
    float x, width, height;
  } streaks[2] = {{-1.1f, 0.22f, 2.2f}, {-0.6f, 0.08f, 1.8f}};
  for (const auto& st : streaks) {
    GameObject* streak =
        Child(e, "Shine", glass, Vec3(st.x, 0.1f, -0.05f), Vec3(st.width, st.height, 1.f));
    streak->transform.SetLocalEulerAngles(Vec3(0.f, 0.f, -28.f));
    Draw(streak, Mesh::SharedQuad(), look.glassShine);
  }
  glass->SetActive(false);
  info->NodeConvert = glass;
  GameObject* frame = Child(e, "PlaneConvert", node, Vec3(0.f, 1.2f, 0.f));
  const struct {
    Vec3 pos, scale;
  } bars[4] = {{{0.f, 1.6f, 0.f}, {6.1f, 0.08f, 0.1f}},
               {{0.f, -1.6f, 0.f}, {6.1f, 0.08f, 0.1f}},
               {{-3.f, 0.f, 0.f}, {0.08f, 3.2f, 0.1f}},
               {{3.f, 0.f, 0.f}, {0.08f, 3.2f, 0.1f}}};
  for (const auto& bar : bars)
    Draw(Child(e, "Bar", frame, bar.pos, bar.scale), Mesh::SharedBox(), look.glassFrame);
  frame->SetActive(false);
  info->PlaneConvert = frame;
  return node;
}

GameObject* MakeStarLine(Engine& e, GameObject* container, const TrackLook& look,
                         GameObject** box) {
  GameObject* line = Child(e, "StarLine", container, Vec3(0.f));
  // The star box spans the tube, so a car that survives to the line always meets it, and it
  // stands before the "notstar" marker, so the star is given before the line counts as passed.
  GameObject* star = Child(e, "BoxStar", line, Vec3(0.f));
  star->tag = "Star";
  star->AddComponent<BoxCollider>(Vec3(kRowWidth, 3.f, 0.5f), Vec3(0.f, 1.f, 0.f));
  GameObject* cube = Child(e, "Cube", star, Vec3(0.f, 1.1f, 0.f), Vec3(0.8f));
  cube->transform.SetLocalEulerAngles(Vec3(35.f, 45.f, 0.f));
  Draw(cube, Mesh::SharedBox(), look.star);
  Draw(Child(e, "Beam", star, Vec3(0.f, 0.05f, 0.f), Vec3(5.6f, 0.06f, 0.25f)), Mesh::SharedBox(),
       look.starLine);
  star->SetActive(false);
  GameObject* marker = Child(e, "NotStar", line, Vec3(0.f, 0.f, 1.5f));
  marker->tag = "notstar";
  marker->AddComponent<BoxCollider>(Vec3(kRowWidth, 3.f, 0.2f), Vec3(0.f, 1.f, 0.f));
  line->SetActive(false);
  *box = star;
  return line;
}

GameObject* MakeFinish(Engine& e, GameObject* container, const TrackLook& look) {
  GameObject* finish = Child(e, "Finish", container, Vec3(0.f));
  Draw(Child(e, "PostL", finish, Vec3(-3.2f, 1.5f, 0.f), Vec3(0.3f, 3.6f, 0.3f)), Mesh::SharedBox(),
       look.finishPost);
  Draw(Child(e, "PostR", finish, Vec3(3.2f, 1.5f, 0.f), Vec3(0.3f, 3.6f, 0.3f)), Mesh::SharedBox(),
       look.finishPost);
  Draw(Child(e, "Banner", finish, Vec3(0.f, 3.1f, 0.f), Vec3(6.4f, 0.8f, 0.1f)), Mesh::SharedQuad(),
       look.finishBanner);
  // The car drives through the finish after the win: the last step of the progress line.
  GameObject* gate = Child(e, "Gate", finish, Vec3(0.f));
  gate->tag = "wallspawn";
  gate->AddComponent<BoxCollider>(Vec3(kRowWidth, 3.f, 0.2f), Vec3(0.f, 1.f, 0.f));
  finish->SetActive(false);
  return finish;
}

// The background pieces placed from the chart's last type-1 entry.
void MakeBackground(Engine& e, GameObject* container, SpawnNode* spawn, const TrackLook& look) {
  // A hexagonal shell 20 units long from its origin; the spawner stretches it along z so that it
  // reaches just past the last type-1 row.
  GameObject* poly = Child(e, "PolygonBG", container, Vec3(0.f));
  static const MeshPtr hexTube = Mesh::TubeSegment(6);
  Draw(Child(e, "Shell", poly, Vec3(0.f, 0.5f, 0.f), Vec3(9.f, 9.f, 20.f)), hexTube, look.polygon);
  spawn->PolygonBG = poly;

  // A field of distant stars 200 units long, ending just past the last type-1 row.
  GameObject* space = Child(e, "SpaceBG", container, Vec3(0.f, 0.f, -195.f));
  std::mt19937 rng(8u);  // fixed layout, independent of the game's random stream
  std::uniform_real_distribution<float> angle(0.f, 2.f * Mathf::PI), radius(14.f, 40.f),
      along(0.f, 200.f), size(0.15f, 0.45f);
  for (int i = 0; i < 140; ++i) {
    const float a = angle(rng), r = radius(rng);
    Draw(Child(e, "Star", space, Vec3(std::cos(a) * r, std::sin(a) * r, along(rng)),
               Vec3(size(rng))),
         Mesh::SharedSphere(), look.spaceStar);
  }
  spawn->SpaceBG = space;

  // Light rings and side panels that open the part of the song after the last type-1 row.
  GameObject* light = Child(e, "LoopOtherLight", container, Vec3(0.f));
  for (int i = 0; i < 16; ++i)
    Draw(Child(e, "Ring", light, Vec3(0.f, 0.5f, 12.f * i), Vec3(6.5f, 6.5f, 0.4f)),
         Mesh::SharedTube(), look.light);
  spawn->LoopOtherLight = light;
  GameObject* quad = Child(e, "LoopOtherQuad", container, Vec3(0.f));
  for (int i = 0; i < 12; ++i) {
    const float side = (i % 2 == 0) ? -1.f : 1.f;
    GameObject* q =
        Child(e, "Panel", quad, Vec3(side * 7.f, 2.f, 8.f + 16.f * (i / 2)), Vec3(10.f, 4.f, 1.f));
    q->transform.SetLocalEulerAngles(Vec3(0.f, side * 90.f, 0.f));
    Draw(q, Mesh::SharedQuad(), look.quad);
  }
  spawn->LoopOtherQuad = quad;
}

}  // namespace

void BuildTrack(SceneContext& ctx) {
  Engine& e = *ctx.engine;
  GameObject* world = ctx.world ? ctx.world : ctx.root;
  if (!ctx.trackContainer) ctx.trackContainer = e.CreateObject("Track", world);
  GameObject* container = ctx.trackContainer;
  auto* spawn = container->AddComponent<SpawnNode>();
  WireSpawnNode(*spawn);
  AutomationRegistry& reg = AutomationRegistry::Get();
  reg.Register("SpawnNode", container);

  const TrackLook look = MakeLook();
  Engine* engine = &e;
  spawn->NodePrefabs = [engine, look](GameObject* parent) {
    return MakeNode(*engine, parent, look);
  };
  spawn->StarLine = MakeStarLine(e, container, look, &spawn->BoxStar);
  spawn->Finish = MakeFinish(e, container, look);
  MakeBackground(e, container, spawn, look);

  // The looping scenery belongs to the tube area, built before this one.
  for (Component* c : e.allComponents())
    if (auto* loop = dynamic_cast<LoopMapOther*>(c)) spawn->lstLoopMap.push_back(loop);

  // Rows meet this wall once they are behind the camera; it stays put while the track moves.
  GameObject* wall = Child(e, "WallSpawn", world, Vec3(0.f, 0.f, kWallZ));
  wall->tag = "wallspawn";
  wall->AddComponent<BoxCollider>(Vec3(40.f, 40.f, 1.f));

  reg.Register("SpawnNode.Finish", [spawn] { return spawn->Finish; });
  reg.Register("SpawnNode.StarLine", [spawn] { return spawn->StarLine; });
  reg.Register("SpawnNode.BoxStar", [spawn] { return spawn->BoxStar; });
  reg.Register("SpawnNode.PolygonBG", [spawn] { return spawn->PolygonBG; });
  reg.Register("SpawnNode.SpaceBG", [spawn] { return spawn->SpaceBG; });
  reg.Register("SpawnNode.LoopOtherLight", [spawn] { return spawn->LoopOtherLight; });
  reg.Register("SpawnNode.LoopOtherQuad", [spawn] { return spawn->LoopOtherQuad; });
  reg.Register("SpawnNode.WallSpawn", wall);
  for (int i = 0; i < spawn->numNodePool; ++i) {
    auto node = [spawn, i]() -> InfoNode* {
      return i < static_cast<int>(spawn->lstInfoNodePool.size()) ? spawn->lstInfoNodePool[i]
                                                                 : nullptr;
    };
    const std::string ref = "SpawnNode.lstInfoNodePool[" + std::to_string(i) + "]";
    reg.Register(ref, [node]() -> GameObject* {
      InfoNode* n = node();
      return n ? n->gameObject : nullptr;
    });
    reg.Register(ref + ".NodeConvert", [node]() -> GameObject* {
      InfoNode* n = node();
      return n ? n->NodeConvert : nullptr;
    });
    reg.Register(ref + ".PlaneConvert", [node]() -> GameObject* {
      InfoNode* n = node();
      return n ? n->PlaneConvert : nullptr;
    });
    for (int j = 0; j < 5; ++j)
      reg.Register(ref + ".lstNodeTrue[" + std::to_string(j) + "]", [node, j]() -> GameObject* {
        InfoNode* n = node();
        return n && j < static_cast<int>(n->lstNodeTrue.size()) ? n->lstNodeTrue[j] : nullptr;
      });
    for (int j = 0; j < 2; ++j)
      reg.Register(ref + ".lstNodeFalse[" + std::to_string(j) + "]", [node, j]() -> GameObject* {
        InfoNode* n = node();
        return n && j < static_cast<int>(n->lstNodeFalse.size()) ? n->lstNodeFalse[j] : nullptr;
      });
  }
}
