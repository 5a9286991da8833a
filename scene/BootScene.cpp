// Builds the boot area of the play scene: LOADOPEN and the boot loading screen. The screen has a
// canvas of its own, drawn above every other one, so it covers the whole start-up; it is
// destroyed, canvas and all, when the boot ends. Built last: the boot's routine starts at the
// first frame and must find every manager in place.
#include "ads/AdsManager.h"
#include "art/NeonPalette.h"
#include "art/SpriteFactory.h"
#include "boot/LOADOPEN.h"
#include "boot/UiTablet.h"
#include "content/AssetBundler.h"
#include "content/DataManager.h"
#include "platform/automation/Registry.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/RectLayout.h"
#include "scene/Builders.h"
#include "scene/SceneKit.h"
#include "ui/GameMenuManager.h"

using namespace vt;
using scenekit::Element;
using scenekit::MakeCanvas;
using scenekit::WithAlpha;

namespace {

constexpr int kBootSortingOrder = 100;  // above the menu, HUD, overlay and ad canvases
constexpr float kBarWidth = 760.f;      // canvas units
constexpr float kBarHeight = 44.f;
constexpr float kCarRide = 58.f;  // the icon's height above the bar's middle

void Backdrop(Engine& e, GameObject* parent) {
  GameObject* bg = e.CreateObject("Background", parent);
  bg->AddComponent<RectLayout>()->Stretch();
  bg->AddComponent<Image>(SpriteFactory::White(), NeonPalette::Night);
  GameObject* glow = Element(e, "Glow", parent, Vec2(0.5f, 0.6f), Vec2(0.f), Vec2(1400.f, 1400.f));
  glow->AddComponent<Image>(SpriteFactory::Glow(), WithAlpha(NeonPalette::Violet, 0.35f));
  GameObject* vignette = e.CreateObject("Vignette", parent);
  vignette->AddComponent<RectLayout>()->Stretch();
  vignette->AddComponent<Image>(SpriteFactory::Vignette());
}

}  // namespace

void BuildBoot(SceneContext& ctx) {
  Engine& e = *ctx.engine;
  AutomationRegistry& reg = AutomationRegistry::Get();

  // The loading screen: its own canvas, with the group that fades it.
  GameObject* screen = MakeCanvas(e, "LoadOpenCanvas", ctx.root, kBootSortingOrder, true);
  auto* group = screen->AddComponent<CanvasGroup>();
  Backdrop(e, screen);

  GameObject* title =
      Element(e, "Title", screen, Vec2(0.5f, 0.58f), Vec2(0.f), Vec2(1000.f, 200.f));
  auto* titleLabel = title->AddComponent<Label>("VeloTunnel", 130.f);
  titleLabel->bold = true;
  titleLabel->color = NeonPalette::Cyan;
  titleLabel->glowColor = WithAlpha(NeonPalette::Magenta, 0.8f);
  GameObject* tagline =
      Element(e, "Tagline", screen, Vec2(0.5f, 0.58f), Vec2(0.f, -120.f), Vec2(1000.f, 60.f));
  auto* taglineLabel = tagline->AddComponent<Label>("RIDE THE BEAT", 40.f);
  taglineLabel->color = NeonPalette::Magenta;

  GameObject* barBack =
      Element(e, "BarBack", screen, Vec2(0.5f, 0.3f), Vec2(0.f), Vec2(kBarWidth, kBarHeight));
  auto* barBackImg = barBack->AddComponent<Image>(SpriteFactory::BarBack(), NeonPalette::NavyLight);
  barBackImg->type = Image::Type::Sliced;
  GameObject* bar = e.CreateObject("BarLoadOnGame", barBack);
  bar->AddComponent<RectLayout>()->Stretch();
  auto* barImg = bar->AddComponent<Image>(SpriteFactory::BarFill());
  barImg->type = Image::Type::Sliced;
  barImg->fillAmount = 0.f;
  // The icon rides above the bar from its left end (x = -half) to its mirror at the right end.
  GameObject* car = Element(e, "CarLoad", barBack, Vec2(0.5f, 0.5f),
                            Vec2(-kBarWidth * 0.5f, kCarRide), Vec2(130.f, 65.f));
  car->AddComponent<Image>(SpriteFactory::CarIcon())->preserveAspect = true;

  GameObject* text =
      Element(e, "txtLoading", screen, Vec2(0.5f, 0.3f), Vec2(0.f, -90.f), Vec2(800.f, 70.f));
  auto* textLabel = text->AddComponent<Label>("", 46.f);
  textLabel->color = NeonPalette::White;

  // The boot object.
  GameObject* bootObj = e.CreateObject("LOADOPEN", ctx.root);
  auto* boot = bootObj->AddComponent<LOADOPEN>();
  boot->ADS = ctx.adsObject;
  boot->DATA = ctx.dataObject ? ctx.dataObject->GetComponent<DataManager>() : DataManager::instance;
  boot->GAMEMENU = ctx.menuObject ? ctx.menuObject->GetComponent<GameMenuManager>() : nullptr;
  if (!boot->GAMEMENU) boot->GAMEMENU = GameMenuManager::instance;
  boot->ASBUNDLE =
      ctx.bundlerObject ? ctx.bundlerObject->GetComponent<AssetBundler>() : AssetBundler::instance;
  boot->cgLoadOpen = group;
  boot->BarLoadOnGame = barImg;
  boot->CarLoad = &car->transform;
  boot->txtLoading = textLabel;

  // The boot object and its screen are destroyed when the boot ends, so every name resolves
  // through the live instance.
  auto field = [](auto getter) {
    return [getter]() -> GameObject* {
      LOADOPEN* l = LOADOPEN::instance;
      return l ? getter(*l) : nullptr;
    };
  };
  reg.Register("LOADOPEN", field([](LOADOPEN& l) { return l.gameObject; }));
  reg.Register("LOADOPEN.ADS", field([](LOADOPEN& l) { return l.ADS; }));
  reg.Register("LOADOPEN.DATA",
               field([](LOADOPEN& l) { return l.DATA ? l.DATA->gameObject : nullptr; }));
  reg.Register("LOADOPEN.GAMEMENU",
               field([](LOADOPEN& l) { return l.GAMEMENU ? l.GAMEMENU->gameObject : nullptr; }));
  reg.Register("LOADOPEN.ASBUNDLE",
               field([](LOADOPEN& l) { return l.ASBUNDLE ? l.ASBUNDLE->gameObject : nullptr; }));
  reg.Register("LOADOPEN.cgLoadOpen", field([](LOADOPEN& l) {
                 return l.cgLoadOpen ? l.cgLoadOpen->gameObject : nullptr;
               }));
  reg.Register("LOADOPEN.BarLoadOnGame", field([](LOADOPEN& l) {
                 return l.BarLoadOnGame ? l.BarLoadOnGame->gameObject : nullptr;
               }));
  reg.Register("LOADOPEN.CarLoad",
               field([](LOADOPEN& l) { return l.CarLoad ? l.CarLoad->gameObject : nullptr; }));
  reg.Register("LOADOPEN.txtLoading", field([](LOADOPEN& l) {
                 return l.txtLoading ? l.txtLoading->gameObject : nullptr;
               }));
}
