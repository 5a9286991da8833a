// Builds the loader area of the play scene: Loader, the two covers and the loading screen.
//
// Each cover lives inside the group it covers, on a canvas of the loader's own drawn above the
// overlay (result screens, popups): the menu cover inside MENUGAME, the gameplay cover and the
// loading screen inside GAMEPLAY. The menu cover stays opaque through a whole run and the
// gameplay cover through a whole menu visit, and hiding the group takes its cover out of sight
// with it; on the overlay they would hide the other group too. The gameplay cover starts opaque,
// so the first run's gameplay is uncovered by the finish of its load like every later one.
//
// The loading screen takes AssetBundler's back button (made by the content builder) as its last
// child, so it is drawn above everything on the screen and only ever shows on it.
#include "art/NeonPalette.h"
#include "art/SpriteFactory.h"
#include "boot/Loader.h"
#include "boot/UiTablet.h"
#include "content/AssetBundler.h"
#include "platform/automation/Registry.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/RectLayout.h"
#include "scene/Builders.h"
#include "scene/SceneKit.h"

using namespace vt;
using scenekit::Element;
using scenekit::MakeCanvas;
using scenekit::WithAlpha;

namespace {

constexpr int kLoaderSortingOrder = 50;  // above the menu, HUD and overlay; below the boot screen
constexpr float kBarWidth = 760.f;       // canvas units
constexpr float kBarHeight = 44.f;
constexpr float kCarRide = 58.f;  // the icon's height above the bar's middle

GameObject* LoaderCanvas(Engine& e, const char* name, GameObject* group) {
  return MakeCanvas(e, name, group, kLoaderSortingOrder, true);
}

Image* Cover(Engine& e, const char* name, GameObject* parent) {
  GameObject* obj = e.CreateObject(name, parent);
  obj->AddComponent<RectLayout>()->Stretch();
  return obj->AddComponent<Image>(SpriteFactory::White(), NeonPalette::Night);
}

Label* MakeLabel(GameObject* obj, float size, Color color) {
  auto* label = obj->AddComponent<Label>("", size);
  label->color = color;
  return label;
}

}  // namespace

void BuildLoader(SceneContext& ctx) {
  Engine& e = *ctx.engine;
  AutomationRegistry& reg = AutomationRegistry::Get();

  // The menu cover: opaque at start, lifted by LoadOpenDone at the end of the boot.
  GameObject* menuCanvas = LoaderCanvas(e, "LoaderMenuCanvas", ctx.MENUGAME);
  Image* imgLoaderMenu = Cover(e, "imgLoaderMenu", menuCanvas);

  GameObject* playCanvas = LoaderCanvas(e, "LoaderPlayCanvas", ctx.GAMEPLAY);
  Image* imgLoaderPlay = Cover(e, "imgLoaderPlay", playCanvas);

  // The loading screen, hidden (opacity 0) until a preparation fades it in.
  GameObject* screen = e.CreateObject("cgSceneLoad", playCanvas);
  screen->AddComponent<RectLayout>()->Stretch();
  auto* group = screen->AddComponent<CanvasGroup>();
  group->alpha = 0.f;

  GameObject* bg = e.CreateObject("Background", screen);
  bg->AddComponent<RectLayout>()->Stretch();
  bg->AddComponent<Image>(SpriteFactory::White(), NeonPalette::Night);
  Element(e, "GlowTop", screen, Vec2(0.5f, 0.64f), Vec2(0.f), Vec2(1500.f, 1500.f))
      ->AddComponent<Image>(SpriteFactory::Glow(), WithAlpha(NeonPalette::Violet, 0.4f));
  Element(e, "GlowBottom", screen, Vec2(0.5f, 0.2f), Vec2(0.f), Vec2(1300.f, 700.f))
      ->AddComponent<Image>(SpriteFactory::Glow(), WithAlpha(NeonPalette::Cyan, 0.14f));
  GameObject* vignette = e.CreateObject("Vignette", screen);
  vignette->AddComponent<RectLayout>()->Stretch();
  vignette->AddComponent<Image>(SpriteFactory::Vignette());

  Label* header =
      MakeLabel(Element(e, "Header", screen, Vec2(0.5f, 0.86f), Vec2(0.f), Vec2(1000.f, 110.f)),
                76.f, NeonPalette::Cyan);
  header->SetText("VeloTunnel");
  header->bold = true;
  header->glowColor = WithAlpha(NeonPalette::Magenta, 0.8f);

  // The song: a haloed avatar, then title and artist.
  Element(e, "AvatarHalo", screen, Vec2(0.5f, 0.62f), Vec2(0.f), Vec2(640.f, 640.f))
      ->AddComponent<Image>(SpriteFactory::Glow(), WithAlpha(NeonPalette::Magenta, 0.55f));
  Label* txtAvatar =
      MakeLabel(Element(e, "txtAvatar", screen, Vec2(0.5f, 0.62f), Vec2(0.f), Vec2(420.f, 420.f)),
                300.f, NeonPalette::White);
  txtAvatar->spriteScale = 1.f;
  // The catalog is read at boot, so the avatars are made then (Loader keeps them in step).
  txtAvatar->spriteSet = std::make_shared<SpriteSet>("avatars");

  // Drawn at twice its size: the artist's "<size=20>" then reads at 40 canvas units.
  GameObject* info =
      Element(e, "txtInfoSong", screen, Vec2(0.5f, 0.455f), Vec2(0.f), Vec2(500.f, 110.f));
  info->transform.localScale = Vec3(2.f, 2.f, 1.f);
  Label* txtInfoSong = MakeLabel(info, 32.f, NeonPalette::White);
  txtInfoSong->bold = true;
  txtInfoSong->lineSpacing = 1.1f;
  txtInfoSong->glowColor = WithAlpha(NeonPalette::Cyan, 0.25f);
  // A long title or artist fits the screen.
  scenekit::Fit(txtInfoSong);

  Label* txtTips =
      MakeLabel(Element(e, "txtTips", screen, Vec2(0.5f, 0.34f), Vec2(0.f), Vec2(1000.f, 80.f)),
                44.f, NeonPalette::Yellow);
  txtTips->glowColor = WithAlpha(NeonPalette::Orange, 0.5f);
  // Tips and errors ("YOUR SONG'S FILE IS DAMAGED") fit their line.
  scenekit::Fit(txtTips, 0.8f);

  GameObject* barBack =
      Element(e, "BarBack", screen, Vec2(0.5f, 0.24f), Vec2(0.f), Vec2(kBarWidth, kBarHeight));
  auto* barBackImg = barBack->AddComponent<Image>(SpriteFactory::BarBack(), NeonPalette::NavyLight);
  barBackImg->type = Image::Type::Sliced;
  GameObject* bar = e.CreateObject("BarLoading", barBack);
  bar->AddComponent<RectLayout>()->Stretch();
  auto* barImg = bar->AddComponent<Image>(SpriteFactory::BarFill());
  barImg->type = Image::Type::Sliced;
  barImg->fillAmount = 0.f;
  // The icon starts at the bar's left end; Loader mirrors that for the right end.
  GameObject* car = Element(e, "CarLoading", barBack, Vec2(0.5f, 0.5f),
                            Vec2(-kBarWidth * 0.5f, kCarRide), Vec2(130.f, 65.f));
  car->AddComponent<Image>(SpriteFactory::CarIcon())->preserveAspect = true;

  Label* txtLoading = MakeLabel(
      Element(e, "txtLoading", screen, Vec2(0.5f, 0.24f), Vec2(0.f, -90.f), Vec2(800.f, 70.f)),
      46.f, NeonPalette::White);

  GameObject* back = ctx.bundlerButtonBack;
  if (!back && AssetBundler::instance) back = AssetBundler::instance->ButtonBack;
  if (back) {
    back->transform.SetParent(&screen->transform, false);
    // Below the percentage label, where the player looks once the bar has stopped.
    if (auto* layout = back->GetComponent<RectLayout>())
      layout->Place(Vec2(0.5f, 0.11f), Vec2(0.f), Vec2(420.f, 130.f));
  }
  ctx.loadingScreen = screen;

  // Loader.
  GameObject* loaderObj = e.CreateObject("Loader", ctx.root);
  auto* loader = loaderObj->AddComponent<Loader>();
  loader->cgSceneLoad = group;
  loader->imgLoaderMenu = imgLoaderMenu;
  loader->imgLoaderPlay = imgLoaderPlay;
  loader->txtAvatar = txtAvatar;
  loader->txtInfoSong = txtInfoSong;
  loader->BarLoading = barImg;
  loader->txtLoading = txtLoading;
  loader->txtTips = txtTips;
  loader->CarLoading = &car->transform;
  loader->GAMEPLAY = ctx.GAMEPLAY;
  loader->MENUGAME = ctx.MENUGAME;
  ctx.loaderObject = loaderObj;

  reg.Register("Loader", loaderObj);
  auto field = [](auto getter) {
    return [getter]() -> GameObject* {
      Loader* l = Loader::instance;
      return l ? getter(*l) : nullptr;
    };
  };
  auto widget = [&](const char* name, auto member) {
    reg.Register(std::string("Loader.") + name, field([member](Loader& l) -> GameObject* {
                   auto* w = l.*member;
                   return w ? w->gameObject : nullptr;
                 }));
  };
  widget("cgSceneLoad", &Loader::cgSceneLoad);
  widget("imgLoaderMenu", &Loader::imgLoaderMenu);
  widget("imgLoaderPlay", &Loader::imgLoaderPlay);
  widget("txtAvatar", &Loader::txtAvatar);
  widget("txtInfoSong", &Loader::txtInfoSong);
  widget("BarLoading", &Loader::BarLoading);
  widget("txtLoading", &Loader::txtLoading);
  widget("txtTips", &Loader::txtTips);
  reg.Register("Loader.CarLoading", field([](Loader& l) -> GameObject* {
                 return l.CarLoading ? l.CarLoading->gameObject : nullptr;
               }));
  reg.Register("Loader.GAMEPLAY", field([](Loader& l) { return l.GAMEPLAY; }));
  reg.Register("Loader.MENUGAME", field([](Loader& l) { return l.MENUGAME; }));
}
