// Builds the car area of the play scene: the gameplay camera with its rig (CameraFollow) and its
// "camera" trigger, the player's car (root with the "player" trigger and PlayerController, the
// model `Car`, the recoiling body `BC_Car`, four spinning wheels, two trails, the glass and star
// effects), the big START button on the HUD canvas, and the autoplay bot.
//
// Geometry the other areas rely on: the car stands at the world origin facing +z, about 1 unit
// wide; its trigger is 0.9 wide, 0.8 high and 1.8 long (1.26 in the racing shape). The camera
// races at (0, 3, -4), pitched down so that the rows are readable far down the tube on a
// portrait screen, with a vertical field of view of 100° (the light shows widen it to 125°).
// Needs: engine, physics, render (Camera, CarModel, ParticleSystem), widgets; PlayerController,
// CameraFollow, AutoPilot, ParticeControl, SceneContinues.
#include <string>
#include <vector>

#include "art/CarModel.h"
#include "art/NeonPalette.h"
#include "art/SpriteFactory.h"
#include "platform/automation/Registry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/services/Services.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/RectLayout.h"
#include "run/AutoPilot.h"
#include "run/CameraFollow.h"
#include "run/ParticeControl.h"
#include "run/PlayerController.h"
#include "scene/Builders.h"
#include "scene/LayerWiring.h"
#include "scene/SceneKit.h"

using namespace vt;
using scenekit::MakeCanvas;
using scenekit::WithAlpha;

namespace {

constexpr float kCameraPitch = 18.f;  // degrees down while racing (captured as xQuater)
constexpr float kCameraFieldOfView = 100.f;
constexpr int kCarHudSortingOrder = 5;  // above the HUD's own canvas, below result screens (50+)

GameObject* BuildCamera(SceneContext& ctx) {
  Engine& e = *ctx.engine;
  GameObject* world = ctx.world ? ctx.world : ctx.root;
  GameObject* obj = ctx.cameraObject;
  if (!obj) {
    obj = e.CreateObject("Main Camera", world);
    obj->tag = "MainCamera";
    ctx.cameraObject = obj;
  }
  // The scene's pose is the racing pose; the rig keeps this pitch while it follows the car.
  obj->transform.localPosition = Vec3(0.f, 3.f, -4.f);
  obj->transform.SetLocalEulerAngles(Vec3(kCameraPitch, 0.f, 0.f));
  Camera* cam = obj->GetComponent<Camera>();
  if (!cam) cam = obj->AddComponent<Camera>();
  cam->fieldOfView = kCameraFieldOfView;
  cam->nearClipPlane = 0.1f;
  cam->farClipPlane = 500.f;

  // Looping scenery jumps ahead when this trigger reaches it.
  GameObject* trigger = e.CreateObject("CameraTrigger", obj);
  trigger->tag = "camera";
  trigger->AddComponent<BoxCollider>(Vec3(1.f));

  auto* rig = obj->AddComponent<CameraFollow>();
  rig->camMain = cam;
  return obj;
}

// A trail: a stream of small glowing sparks left behind a rear wheel.
ParticeControl* MakeTrail(Engine& e, GameObject* parent, const char* name, Vec3 at) {
  GameObject* obj = e.CreateObject(name, parent);
  obj->transform.localPosition = at;
  obj->AddComponent<ParticleSystem>()->Apply({
      .emissionRate = 70.f,
      .playOnAwake = false,
      .startLifetime = 0.35f,
      .startSpeed = 16.f,
      .speedJitter = 0.2f,
      .startSize = 0.22f,
      .endSizeFactor = 0.1f,
      .direction = Vec3(0.f, 0.05f, -1.f),
      .spreadAngle = 4.f,
      .shapeRadius = 0.05f,
      .colorRows = {{WithAlpha(NeonPalette::Cyan, 0.9f), WithAlpha(NeonPalette::Magenta, 0.5f),
                     WithAlpha(NeonPalette::Violet, 0.f)}},
  });
  // The group gathers its systems when it is made, so it comes after them.
  return obj->AddComponent<ParticeControl>();
}

// A one-off burst of sparks (glass shards, star dust).
ParticeControl* MakeBurst(Engine& e, GameObject* parent, const char* name, Vec3 at, int count,
                          float speed, float spread, std::vector<Color> colours) {
  GameObject* obj = e.CreateObject(name, parent);
  obj->transform.localPosition = at;
  obj->AddComponent<ParticleSystem>()->Apply({
      .emissionRate = 0.f,
      .burstCount = count,
      .looping = false,
      .duration = 0.05f,
      .playOnAwake = false,
      .startLifetime = 0.6f,
      .startSpeed = speed,
      .speedJitter = 0.5f,
      .startSize = 0.16f,
      .endSizeFactor = 0.2f,
      .direction = Vec3(0.f, 1.f, 0.3f),
      .spreadAngle = spread,
      .shapeRadius = 0.3f,
      .gravity = Vec3(0.f, -6.f, 0.f),
      .drag = 1.5f,
      .colorRows = {std::move(colours)},
  });
  return obj->AddComponent<ParticeControl>();
}

// The model from the game's car art (art/CarModel), arranged the way the car's code moves it: the
// body parts under BC_Car (the recoil), each wheel under a pivot that spins about x and can be set
// back to no rotation, the trails under the model so they go with it when it spins away.
void BuildCarModel(Engine& e, GameObject* root, PlayerController* pc) {
  CarModel::Options look;
  look.name = "Car";
  GameObject* car = CarModel::Build(root, look);
  GameObject* body = e.CreateObject("BC_Car", car);
  const std::vector<GameObject*> parts = car->children();
  std::vector<GameObject*> wheels, hubs;
  for (GameObject* p : parts) {
    if (p == body) continue;
    if (p->name == "Wheel") {
      wheels.push_back(p);
    } else if (p->name == "Hub") {
      hubs.push_back(p);
    } else if (p->name != "Underglow") {
      p->transform.SetParent(&body->transform, true);
    }
  }
  auto spokes = Material::Create("CarSpoke", NeonPalette::Cyan);
  spokes->lit = false;
  spokes->emission = Color(0.5f, 0.9f, 1.f);
  for (std::size_t i = 0; i < wheels.size(); ++i) {
    const Vec3 at = wheels[i]->transform.localPosition;
    GameObject* pivot = e.CreateObject("Wheel" + std::to_string(i), car);
    pivot->transform.localPosition = at;
    wheels[i]->transform.SetParent(&pivot->transform, true);
    if (i < hubs.size()) hubs[i]->transform.SetParent(&pivot->transform, true);
    // A bright spoke on the outer face, so the spin shows.
    const float side = at.x < 0.f ? -1.f : 1.f;
    GameObject* spoke = e.CreateObject("Spoke", pivot);
    spoke->transform.localPosition = Vec3(side * 0.11f, 0.f, 0.f);
    spoke->transform.localScale = Vec3(0.02f, 0.34f, 0.06f);
    spoke->AddComponent<MeshRenderer>(Mesh::SharedBox(), spokes);
    pc->lstWheel.push_back(&pivot->transform);
  }
  pc->Car = &car->transform;
  pc->BC_Car = &body->transform;
  pc->lstTrailCar.push_back(MakeTrail(e, car, "TrailL", Vec3(-0.45f, 0.12f, -0.95f)));
  pc->lstTrailCar.push_back(MakeTrail(e, car, "TrailR", Vec3(0.45f, 0.12f, -0.95f)));
  pc->EffectConvert = MakeBurst(e, root, "EffectConvert", Vec3(0.f, 0.6f, 1.1f), 45, 7.f, 75.f,
                                {Color(0.9f, 1.f, 1.f, 1.f), WithAlpha(NeonPalette::Cyan, 0.7f),
                                 WithAlpha(NeonPalette::Blue, 0.f)});
  pc->EffectStarLine =
      MakeBurst(e, root, "EffectStarLine", Vec3(0.f, 0.8f, 0.5f), 60, 9.f, 180.f,
                {WithAlpha(NeonPalette::Yellow, 1.f), WithAlpha(NeonPalette::Orange, 0.8f),
                 WithAlpha(NeonPalette::Magenta, 0.f)});
}

GameObject* BuildStartButton(SceneContext& ctx, PlayerController* pc) {
  Engine& e = *ctx.engine;
  GameObject* holder = MakeCanvas(e, "CarHud", ctx.hudCanvas ? ctx.hudCanvas : ctx.root,
                                  kCarHudSortingOrder, false, 0.5f);

  GameObject* button = e.CreateObject("ButtonStart", holder);
  button->AddComponent<RectLayout>()->Place(Vec2(0.5f, 0.27f), Vec2(0.f), Vec2(620.f, 200.f));
  auto* back = button->AddComponent<Image>(SpriteFactory::ButtonBackground(ButtonStyle::Cyan));
  back->type = Image::Type::Sliced;
  button->AddComponent<Button>()->AddListener([pc] { pc->ButtonStart_Click(); });

  // A soft halo behind the button, the neon look; it takes no pointer hits.
  GameObject* halo = e.CreateObject("Glow", button);
  halo->AddComponent<RectLayout>()->Stretch(-90.f, -90.f, -90.f, -90.f);
  auto* glow =
      halo->AddComponent<Image>(SpriteFactory::Glow(), WithAlpha(NeonPalette::Cyan, 0.35f));
  glow->raycastTarget = false;

  GameObject* text = e.CreateObject("Text", button);
  text->AddComponent<RectLayout>()->Stretch();
  auto* label = text->AddComponent<Label>("START", 96.f);
  label->bold = true;
  label->color = NeonPalette::White;
  label->glowColor = WithAlpha(NeonPalette::Magenta, 0.85f);

  // The steering hint hangs under the button and goes away with it. It sits on a dark plate:
  // bare, it crossed the tube's glowing edges and could not be read. With a keyboard it names
  // the arrow keys too.
  GameObject* hint = e.CreateObject("Hint", button);
  hint->AddComponent<RectLayout>()->Place(Vec2(0.5f, 0.f), Vec2(0.f, -80.f), Vec2(760.f, 84.f));
  auto* plate = hint->AddComponent<Image>(SpriteFactory::ButtonBackground(ButtonStyle::Dark),
                                          WithAlpha(NeonPalette::White, 0.85f));
  plate->type = Image::Type::Sliced;
  plate->raycastTarget = false;
  GameObject* hintText = e.CreateObject("Text", hint);
  hintText->AddComponent<RectLayout>()->Stretch();
  auto* hintLabel = hintText->AddComponent<Label>(
      Services::desktop ? "DRAG OR USE \u2190 \u2192 TO STEER" : "DRAG LEFT AND RIGHT TO STEER",
      40.f);
  hintLabel->bold = true;
  hintLabel->color = NeonPalette::White;
  AutomationRegistry::Get().Register("PlayerController.Hint", hintText);
  return button;
}

}  // namespace

void BuildCar(SceneContext& ctx) {
  Engine& e = *ctx.engine;
  AutomationRegistry& reg = AutomationRegistry::Get();
  GameObject* world = ctx.world ? ctx.world : ctx.root;

  // The camera first: its rig's late step then runs before the bot's, which reads it.
  GameObject* camObj = BuildCamera(ctx);
  auto* rig = camObj->GetComponent<CameraFollow>();
  Camera* cam = camObj->GetComponent<Camera>();

  GameObject* root = e.CreateObject("PlayerController", world);
  root->tag = "player";
  auto* box = root->AddComponent<BoxCollider>(Vec3(0.9f, 0.8f, 1.8f), Vec3(0.f, 0.4f, 0.f));
  auto* pc = root->AddComponent<PlayerController>();
  WirePlayer(*pc);
  pc->Cam = cam;
  pc->BoxColl = box;
  BuildCarModel(e, root, pc);
  pc->ButtonStart = BuildStartButton(ctx, pc);
  // The continue offer is built later; the car finds it through its instance until then.
  pc->scnContinues = nullptr;
  rig->Character = &root->transform;

  GameObject* botObj = e.CreateObject("AutoPilot", ctx.root);
  botObj->AddComponent<AutoPilot>();

  reg.Register("PlayerController", root);
  reg.Register("PlayerController.Cam", camObj);
  reg.Register("PlayerController.ButtonStart", pc->ButtonStart);
  reg.Register("PlayerController.ButtonStart_Click", pc->ButtonStart);
  reg.Register("PlayerController.Car", pc->Car->gameObject);
  reg.Register("PlayerController.BC_Car", pc->BC_Car->gameObject);
  reg.Register("PlayerController.BoxColl", root);
  reg.Register("PlayerController.EffectConvert", pc->EffectConvert->gameObject);
  reg.Register("PlayerController.EffectStarLine", pc->EffectStarLine->gameObject);
  for (std::size_t i = 0; i < pc->lstWheel.size(); ++i)
    reg.Register("PlayerController.lstWheel[" + std::to_string(i) + "]",
                 pc->lstWheel[i]->gameObject);
  for (std::size_t i = 0; i < pc->lstTrailCar.size(); ++i)
    reg.Register("PlayerController.lstTrailCar[" + std::to_string(i) + "]",
                 pc->lstTrailCar[i]->gameObject);
  reg.Register("CameraFollow", camObj);
  reg.Register("CameraFollow.camMain", camObj);
  reg.Register("CameraFollow.Character", root);
  reg.Register("AutoPilot", botObj);
}
