// Builds the gameplay overlay and its score keeper: the GamePlayManager (in the gameplay group),
// a portrait HUD canvas under the HUD group with the star-line progress bar and its three stars
// at a third, two thirds and the end of the bar (where the star lines stand along the song), the
// score label with the score icon, the combo label with its bonus popup, and the hit and miss
// sparks, which burst at the car's nose (the car area is built before this one).
// Needs: engine, widgets, render (ParticleSystem); GamePlayManager, ParticeControl,
// PlayerController, UiTablet, UiTaiTho.
#include <string>
#include <vector>

#include "art/NeonPalette.h"
#include "art/SpriteFactory.h"
#include "boot/UiTablet.h"
#include "boot/UiTaiTho.h"
#include "platform/automation/Registry.h"
#include "platform/render/ParticleSystem.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/RectLayout.h"
#include "run/GamePlayManager.h"
#include "run/ParticeControl.h"
#include "run/PlayerController.h"
#include "scene/Builders.h"
#include "scene/LayerWiring.h"
#include "scene/SceneKit.h"

using namespace vt;
using scenekit::Element;
using scenekit::MakeCanvas;
using scenekit::WithAlpha;

namespace {

constexpr int kHudSortingOrder = 4;  // under the car's start button (5) and the result screens
constexpr float kBarWidth = 820.f;   // canvas units
constexpr float kBarHeight = 34.f;
constexpr float kBarY = -70.f;  // from the top of the top bar
constexpr float kStarSize = 104.f;

Label* MakeLabel(GameObject* obj, const std::string& text, float size, Color color, Color glow) {
  auto* label = obj->AddComponent<Label>(text, size);
  label->bold = true;
  label->color = color;
  label->glowColor = glow;
  return label;
}

// A burst of sparks at the car's nose; world space, so it stays where the hit happened.
ParticeControl* MakeBurst(Engine& e, GameObject* parent, const char* name, int count,
                          std::vector<Color> colours) {
  GameObject* obj = e.CreateObject(name, parent);
  obj->transform.localPosition = Vec3(0.f, 0.5f, 1.3f);
  obj->AddComponent<ParticleSystem>()->Apply({
      .emissionRate = 0.f,
      .burstCount = count,
      .looping = false,
      .duration = 0.05f,
      .playOnAwake = false,
      .startLifetime = 0.4f,
      .startSpeed = 6.f,
      .speedJitter = 0.6f,
      .startSize = 0.18f,
      .endSizeFactor = 0.1f,
      .direction = Vec3(0.f, 0.4f, 1.f),
      .spreadAngle = 70.f,
      .shapeRadius = 0.25f,
      .drag = 2.f,
      .colorRows = {std::move(colours)},
  });
  return obj->AddComponent<ParticeControl>();
}

}  // namespace

void BuildHud(SceneContext& ctx) {
  Engine& e = *ctx.engine;
  AutomationRegistry& reg = AutomationRegistry::Get();
  using namespace NeonPalette;

  GameObject* obj = e.CreateObject("GamePlayManager", ctx.GAMEPLAY ? ctx.GAMEPLAY : ctx.root);
  auto* gm = obj->AddComponent<GamePlayManager>();
  WireGamePlay(*gm);

  GameObject* hud = MakeCanvas(e, "GamePlayHud", ctx.hudCanvas ? ctx.hudCanvas : ctx.root,
                               kHudSortingOrder, true, 0.5f);

  // Top bar: progress line with its stars, then the score. It moves clear of a notch.
  GameObject* top =
      Element(e, "TopBar", hud, Vec2(0.5f, 1.f), Vec2(0.f, -30.f), Vec2(1000.f, 330.f));
  top->AddComponent<UiTaiTho>();

  GameObject* back =
      Element(e, "LineStar", top, Vec2(0.5f, 1.f), Vec2(0.f, kBarY), Vec2(kBarWidth, kBarHeight));
  auto* backImg = back->AddComponent<Image>(SpriteFactory::BarBack());
  backImg->type = Image::Type::Sliced;
  GameObject* fill =
      Element(e, "LineStarOn", back, Vec2(0.5f, 0.5f), Vec2(0.f), Vec2(kBarWidth, kBarHeight));
  auto* fillImg = fill->AddComponent<Image>(SpriteFactory::BarFill());
  fillImg->type = Image::Type::Sliced;
  fillImg->fillAmount = 0.f;
  fillImg->raycastTarget = false;
  gm->LineStarOn = fillImg;

  for (int i = 0; i < GamePlayManager::kMaxStars; ++i) {
    const float x = -kBarWidth / 2.f + kBarWidth * static_cast<float>(i + 1) / 3.f;
    const std::string n = std::to_string(i);
    GameObject* off = Element(e, ("StarOff" + n).c_str(), back, Vec2(0.5f, 0.5f), Vec2(x, 0.f),
                              Vec2(kStarSize, kStarSize));
    auto* offImg = off->AddComponent<Image>(SpriteFactory::Star(false));
    offImg->preserveAspect = true;
    offImg->raycastTarget = false;
    gm->lstStarOff.push_back(offImg);
    GameObject* on = Element(e, ("StarOn" + n).c_str(), back, Vec2(0.5f, 0.5f), Vec2(x, 0.f),
                             Vec2(kStarSize, kStarSize));
    auto* onImg = on->AddComponent<Image>(SpriteFactory::Star(true), Color(1.f, 1.f, 1.f, 0.f));
    onImg->preserveAspect = true;
    onImg->raycastTarget = false;
    gm->lstStarOn.push_back(onImg);
  }

  GameObject* score =
      Element(e, "txtScore_OG", top, Vec2(0.5f, 1.f), Vec2(0.f, -170.f), Vec2(800.f, 120.f));
  gm->txtScore_OG = MakeLabel(score, gm->spriteText, 92.f, White, WithAlpha(Cyan, 0.85f));
  gm->txtScore_OG->spriteSet = SpriteFactory::IconSet();

  GameObject* combo =
      Element(e, "txtCombo", top, Vec2(0.5f, 1.f), Vec2(0.f, -262.f), Vec2(520.f, 80.f));
  gm->txtCombo = MakeLabel(combo, "Combo x0", 58.f, Yellow, WithAlpha(Orange, 0.8f));
  GameObject* plus =
      Element(e, "txtComboPlus", top, Vec2(0.5f, 1.f), Vec2(330.f, -262.f), Vec2(200.f, 80.f));
  gm->txtComboPlus = MakeLabel(plus, "", 62.f, Green, WithAlpha(Cyan, 0.8f));
  gm->txtComboPlus->alignment = TextAlign::Left;

  // Hit and miss sparks ride with the car (built before the overlay).
  GameObject* carRoot =
      PlayerController::instance ? PlayerController::instance->gameObject : nullptr;
  GameObject* effParent = carRoot ? carRoot : (ctx.world ? ctx.world : ctx.root);
  gm->EffPerfect =
      MakeBurst(e, effParent, "EffPerfect", 26,
                {Color(1.f, 1.f, 1.f, 1.f), WithAlpha(Green, 0.9f), WithAlpha(Cyan, 0.f)});
  gm->EffMiss =
      MakeBurst(e, effParent, "EffMiss", 34,
                {Color(1.f, 0.8f, 0.8f, 1.f), WithAlpha(Red, 0.9f), WithAlpha(Magenta, 0.f)});

  reg.Register("GamePlayManager", obj);
  reg.Register("GamePlayManager.txtScore_OG", score);
  reg.Register("GamePlayManager.txtCombo", combo);
  reg.Register("GamePlayManager.txtComboPlus", plus);
  reg.Register("GamePlayManager.LineStarOn", fill);
  reg.Register("GamePlayManager.EffPerfect", gm->EffPerfect->gameObject);
  reg.Register("GamePlayManager.EffMiss", gm->EffMiss->gameObject);
  for (std::size_t i = 0; i < gm->lstStarOn.size(); ++i) {
    reg.Register("GamePlayManager.lstStarOn[" + std::to_string(i) + "]",
                 gm->lstStarOn[i]->gameObject);
    reg.Register("GamePlayManager.lstStarOff[" + std::to_string(i) + "]",
                 gm->lstStarOff[i]->gameObject);
  }
}
