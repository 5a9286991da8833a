// Builds the ads area of the play scene: the AdsManager object (inactive until the boot's ads
// stage), its two connection-failure panels, and the AdsSystem promotion panel. The panels sit
// on a canvas under the top canvas, above the menu, the HUD and the result screens, so a
// failure notice is seen whichever screen asked for the ad; the boot screen and the simulated
// network's own ads are drawn above it. The promotion is offered on the menu after the boot.
#include <functional>

#include "ads/AdsManager.h"
#include "ads/AdsSystem.h"
#include "art/NeonPalette.h"
#include "art/SpriteFactory.h"
#include "boot/LOADOPEN.h"
#include "platform/automation/Registry.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/RectLayout.h"
#include "scene/Builders.h"
#include "scene/LayerWiring.h"
#include "scene/SceneKit.h"
#include "ui/GoldReward.h"

using namespace vt;
using scenekit::Element;
using scenekit::MakeCanvas;
using scenekit::Text;
using scenekit::WithAlpha;

namespace {

constexpr int kAdsPanelSortingOrder = 50;  // above menu, HUD and overlay; below the boot (100)
constexpr double kPromoDelay = 1.0;        // seconds after the boot before the promotion is asked

// A full-screen dimmed backdrop that takes every pointer hit, and a panel on it.
GameObject* PanelFrame(Engine& e, const char* name, GameObject* parent, Vec2 panelSize) {
  GameObject* root = e.CreateObject(name, parent);
  root->AddComponent<RectLayout>()->Stretch();
  root->AddComponent<Image>(SpriteFactory::White(), Color(0.f, 0.f, 0.f, 0.7f));
  GameObject* panel = Element(e, "Panel", root, Vec2(0.5f), Vec2(0.f), panelSize);
  panel->AddComponent<Image>(SpriteFactory::Panel())->type = Image::Type::Sliced;
  return root;
}

// The notice a rewarded request gets when no ad is ready, with its close button.
GameObject* ConnectFailPanel(Engine& e, const char* name, GameObject* parent,
                             const char* buttonName, std::function<void()> onClose,
                             GameObject*& button) {
  GameObject* root = PanelFrame(e, name, parent, Vec2(880.f, 620.f));
  GameObject* panel = root->Find("Panel");
  Text(Element(e, "Title", panel, Vec2(0.5f, 1.f), Vec2(0.f, -130.f), Vec2(760.f, 110.f)),
       "NO VIDEO", 76.f, NeonPalette::Magenta, true)
      ->glowColor = WithAlpha(NeonPalette::Magenta, 0.6f);
  Label* body = Text(Element(e, "Message", panel, Vec2(0.5f), Vec2(0.f, -20.f), Vec2(760.f, 200.f)),
                     "No video is ready right now.\nCheck your connection and try again.", 42.f,
                     NeonPalette::White, false);
  body->wordWrap = true;
  button = scenekit::TextButton(e, buttonName, panel, Vec2(1.f, 1.f), Vec2(-30.f, -30.f),
                                Vec2(120.f, 120.f), ButtonStyle::Magenta, {"X", 64.f},
                                std::move(onClose));
  root->SetActive(false);
  return root;
}

// The promotion is offered once per app run, on the song menu after the boot: never over the
// boot's loading screen or a run (a run started straight from the boot gets it on its return).
Routine OfferPromotionAfterBoot(AdsSystem* promo, GameObject* menu, GameObject* gameplay) {
  auto onMenu = [menu, gameplay] {
    return LOADOPEN::instance == nullptr && (!menu || menu->activeInHierarchy()) &&
           (!gameplay || !gameplay->activeInHierarchy());
  };
  do {
    co_await Until{onMenu};
    co_await Seconds{kPromoDelay};
  } while (!onMenu());
  promo->CheckADS();
}

}  // namespace

void BuildAds(SceneContext& ctx) {
  Engine& e = *ctx.engine;
  AutomationRegistry& reg = AutomationRegistry::Get();

  // The ad manager's own object; the boot activates it at its ads stage.
  GameObject* adsObj = e.CreateObject("AdsManager", ctx.root);
  auto* ads = adsObj->AddComponent<AdsManager>();
  WireAds(*ads);
  ctx.adsObject = adsObj;
  reg.Register("AdsManager", adsObj);

  // The panels' canvas. The top canvas may carry a canvas of its own; this one then nests in it.
  GameObject* canvasObj = MakeCanvas(e, "AdsCanvas", ctx.topCanvas ? ctx.topCanvas : ctx.root,
                                     kAdsPanelSortingOrder, false, 0.5f);

  GameObject* closeMenu = nullptr;
  GameObject* closeEG = nullptr;
  ads->ConnectFail_Menu = ConnectFailPanel(
      e, "ConnectFail_Menu", canvasObj, "ButtonX_FailMenu", [ads] { ads->ButtonX_FailMenu(); },
      closeMenu);
  ads->ConnectFail_EG = ConnectFailPanel(
      e, "ConnectFail_EG", canvasObj, "ButtonX_FailEG", [ads] { ads->ButtonX_FailEG(); }, closeEG);
  reg.Register("AdsManager.ConnectFail_Menu", ads->ConnectFail_Menu);
  reg.Register("AdsManager.ConnectFail_EG", ads->ConnectFail_EG);
  reg.Register("AdsManager.ButtonX_FailMenu", closeMenu);
  reg.Register("AdsManager.ButtonX_FailEG", closeEG);
  // The menu's gold-reward animation is made by a later builder, which wires GoldReward_Menu;
  // the name resolves through the field, whenever that happens.
  reg.Register("AdsManager.GoldReward_Menu", std::function<GameObject*()>([]() -> GameObject* {
                 AdsManager* m = AdsManager::instance;
                 return m && m->GoldReward_Menu ? m->GoldReward_Menu->gameObject : nullptr;
               }));
  adsObj->SetActive(false);

  // The promotion panel.
  GameObject* promoObj = e.CreateObject("AdsSystem", canvasObj);
  auto* promo = promoObj->AddComponent<AdsSystem>();
  ctx.adsSystemObject = promoObj;
  GameObject* panelRoot = PanelFrame(e, "PanelActive", promoObj, Vec2(900.f, 1120.f));
  GameObject* panel = panelRoot->Find("Panel");
  Text(Element(e, "Title", panel, Vec2(0.5f, 1.f), Vec2(0.f, -100.f), Vec2(760.f, 90.f)),
       "YOU MIGHT LIKE", 56.f, NeonPalette::Cyan, true);
  GameObject* logoObj =
      Element(e, "adLogo", panel, Vec2(0.5f), Vec2(0.f, 110.f), Vec2(420.f, 420.f));
  auto* logo = logoObj->AddComponent<Image>();
  logo->preserveAspect = true;
  GameObject* nameObj =
      Element(e, "adName", panel, Vec2(0.5f), Vec2(0.f, -190.f), Vec2(780.f, 150.f));
  Label* name = Text(nameObj, "", 48.f, NeonPalette::White, true);
  name->wordWrap = true;
  GameObject* install = scenekit::TextButton(
      e, "ButtonInstall", panel, Vec2(0.5f, 0.f), Vec2(0.f, 150.f), Vec2(520.f, 140.f),
      ButtonStyle::Green, {"INSTALL", 56.f}, [promo] { promo->ButtonInstall(); });
  GameObject* close = scenekit::TextButton(e, "ButtonX", panel, Vec2(1.f, 1.f), Vec2(-30.f, -30.f),
                                           Vec2(120.f, 120.f), ButtonStyle::Magenta, {"X", 64.f},
                                           [promo] { promo->ButtonX(); });
  panelRoot->SetActive(false);
  promo->PanelActive = panelRoot;
  promo->adLogo = logo;
  promo->adName = name;
  reg.Register("AdsSystem", promoObj);
  reg.Register("AdsSystem.PanelActive", panelRoot);
  reg.Register("AdsSystem.adLogo", logoObj);
  reg.Register("AdsSystem.adName", nameObj);
  reg.Register("AdsSystem.ButtonInstall", install);
  reg.Register("AdsSystem.ButtonX", close);

  promo->StartCoroutine(OfferPromotionAfterBoot(promo, ctx.MENUGAME, ctx.GAMEPLAY));
}
