// Builds the content area of the play scene: DataManager with the song catalog text and its two
// gold labels, and AssetBundler with level 0's chart and song from the app's assets, the content
// server address, and the loading screen's back button. When the saved data cannot be opened,
// also the notice that tells the player so (shown over the menu once the boot screen is gone).
//
// The gold labels and the back button belong to screens that later builders lay out (the menu's
// top bar, the end-game panel, the play loader's loading screen); they are made here and handed
// over through SceneContext so those builders can re-parent them into their own layouts.
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "art/NeonPalette.h"
#include "art/SpriteFactory.h"
#include "content/AssetBundler.h"
#include "content/DataManager.h"
#include "content/GameSettings.h"
#include "platform/automation/Registry.h"
#include "platform/device/Log.h"
#include "platform/services/Services.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/RectLayout.h"
#include "scene/Builders.h"
#include "scene/LayerWiring.h"
#include "scene/SceneKit.h"

using namespace vt;
using scenekit::WithAlpha;

namespace {

constexpr const char* kCatalogFile = "catalog.json";
constexpr const char* kLevel0Chart = "level_0.json";
constexpr const char* kLevel0Song = "song_0.ogg";
// Above the menu and the ad panels, below the boot screen (100): seen as soon as the boot ends.
constexpr int kNotSavedSortingOrder = 55;

std::string AssetPath(const char* name) {
  return (std::filesystem::path(Services::assetsDir) / name).string();
}

std::optional<std::string> ReadAsset(const char* name) {
  std::ifstream in(AssetPath(name), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A coin and the balance in plain digits, anchored to the top-right corner of its parent.
Label* MakeGoldLabel(Engine& e, GameObject* parent, const char* holderName, const char* labelName) {
  GameObject* holder = e.CreateObject(holderName, parent);
  holder->AddComponent<RectLayout>()->Place(Vec2(1.f, 1.f), Vec2(-40.f, -60.f), Vec2(300.f, 80.f));
  GameObject* coin = e.CreateObject("Coin", holder);
  coin->AddComponent<RectLayout>()->Place(Vec2(0.f, 0.5f), Vec2(0.f, 0.f), Vec2(70.f, 70.f));
  coin->AddComponent<Image>(SpriteFactory::Coin())->preserveAspect = true;
  GameObject* text = e.CreateObject(labelName, holder);
  auto* layout = text->AddComponent<RectLayout>();
  layout->Stretch(85.f, 0.f, 0.f, 0.f);
  auto* label = text->AddComponent<Label>("0", 52.f);
  label->bold = true;
  label->alignment = TextAlign::Left;
  label->color = NeonPalette::Yellow;
  label->glowColor = WithAlpha(NeonPalette::Orange, 0.6f);
  return label;
}

// The notice that progress cannot be saved in this session, with the path and the reason, and a
// close button. Made shown; it has nothing to do when the store works.
void BuildNotSavedNotice(Engine& e, SceneContext& ctx, const std::string& message) {
  AutomationRegistry& reg = AutomationRegistry::Get();
  GameObject* canvas =
      scenekit::MakeCanvas(e, "NotSavedCanvas", ctx.topCanvas ? ctx.topCanvas : ctx.root,
                           kNotSavedSortingOrder, false, 0.5f);
  GameObject* root = e.CreateObject("PanelNotSaved", canvas);
  root->AddComponent<RectLayout>()->Stretch();
  root->AddComponent<Image>(SpriteFactory::White(), Color(0.f, 0.f, 0.f, 0.7f));
  GameObject* panel =
      scenekit::Element(e, "Panel", root, Vec2(0.5f), Vec2(0.f), Vec2(920.f, 760.f));
  panel->AddComponent<Image>(SpriteFactory::Panel())->type = Image::Type::Sliced;
  scenekit::Text(
      scenekit::Element(e, "Title", panel, Vec2(0.5f, 1.f), Vec2(0.f, -120.f), Vec2(700.f, 100.f)),
      "NOT SAVED", 70.f, NeonPalette::Magenta, true)
      ->glowColor = WithAlpha(NeonPalette::Magenta, 0.6f);
  Label* body = scenekit::Text(
      scenekit::Element(e, "Message", panel, Vec2(0.5f), Vec2(0.f, -50.f), Vec2(800.f, 460.f)),
      message, 34.f, NeonPalette::White, false);
  body->wordWrap = true;
  GameObject* close = scenekit::Element(e, "ButtonClose", panel, Vec2(1.f, 1.f), Vec2(-30.f, -30.f),
                                        Vec2(120.f, 120.f));
  close->AddComponent<Image>(SpriteFactory::ButtonBackground(ButtonStyle::Magenta))->type =
      Image::Type::Sliced;
  close->AddComponent<Button>()->AddListener([root] { root->SetActive(false); });
  scenekit::Text(e.CreateObject("Text", close), "X", 64.f, NeonPalette::White, true);
  reg.Register("DataManager.PanelNotSaved", root);
  reg.Register("DataManager.txtNotSaved", body->gameObject);
  reg.Register("DataManager.ButtonNotSaved", close);
}

}  // namespace

void BuildContent(SceneContext& ctx) {
  Engine& e = *ctx.engine;
  AutomationRegistry& reg = AutomationRegistry::Get();

  // DataManager checks the saved data as it is created (first-open reset, rating counters).
  GameObject* dataObj = e.CreateObject("DataManager", ctx.root);
  auto* data = dataObj->AddComponent<DataManager>();
  WireDataManager(*data);
  ctx.dataObject = dataObj;
  if (auto text = ReadAsset(kCatalogFile))
    data->DataLevel = std::move(*text);
  else
    Log::Error("DataManager: cannot read the song catalog " + AssetPath(kCatalogFile) +
               " (is --assets set to the build's assets folder?)");

  if (ctx.menuCanvas) {
    data->tmpMoneyGold = MakeGoldLabel(e, ctx.menuCanvas, "GoldMenu", "tmpMoneyGold");
    ctx.goldMenu = data->tmpMoneyGold->gameObject->parent();
  }
  if (ctx.overlayCanvas) {
    data->tmpMoneyGold_EG = MakeGoldLabel(e, ctx.overlayCanvas, "GoldEndGame", "tmpMoneyGold_EG");
    ctx.goldEndGame = data->tmpMoneyGold_EG->gameObject->parent();
    // Shown by the end-game screen once it has taken the label into its panel.
    ctx.goldEndGame->SetActive(false);
  }

  if (!data->notSavedMessage.empty()) BuildNotSavedNotice(e, ctx, data->notSavedMessage);

  reg.Register("DataManager", dataObj);
  auto dataField = [](Label* DataManager::*field) {
    return [field]() -> GameObject* {
      DataManager* d = DataManager::instance;
      return d && d->*field ? (d->*field)->gameObject : nullptr;
    };
  };
  reg.Register("DataManager.tmpMoneyGold", dataField(&DataManager::tmpMoneyGold));
  reg.Register("DataManager.tmpMoneyGold_EG", dataField(&DataManager::tmpMoneyGold_EG));
  if (ctx.goldMenu) reg.Register("DataManager.GoldMenu", ctx.goldMenu);
  if (ctx.goldEndGame) reg.Register("DataManager.GoldEndGame", ctx.goldEndGame);

  // The player's settings, and the players that follow them.
  WireGameSettings(*e.CreateObject("GameSettings", ctx.root)->AddComponent<GameSettings>());

  // AssetBundler.
  GameObject* bundlerObj = e.CreateObject("AssetBundler", ctx.root);
  auto* bundler = bundlerObj->AddComponent<AssetBundler>();
  WireAssetBundler(*bundler);
  ctx.bundlerObject = bundlerObj;
  bundler->urlABN = Services::contentUrl;
  if (!bundler->urlABN.empty() && bundler->urlABN.back() != '/') bundler->urlABN += '/';
  bundler->dirContent = Services::contentDir;
  if (auto chart = ReadAsset(kLevel0Chart))
    bundler->Level_1 = std::move(*chart);
  else
    Log::Error("AssetBundler: cannot read level 0's chart " + AssetPath(kLevel0Chart));
  if (std::filesystem::exists(AssetPath(kLevel0Song))) {
    std::string error;
    // Decoded as it plays: it is the menu's music for the whole session, and as PCM it would
    // hold ten times its file's size.
    bundler->Song_1 = AudioClip::StreamFile(AssetPath(kLevel0Song), &error);
    if (!bundler->Song_1) Log::Error("AssetBundler: cannot decode level 0's song: " + error);
  } else {
    Log::Error("AssetBundler: cannot read level 0's song " + AssetPath(kLevel0Song));
  }

  // The back button of the loading screen, shown only after a failed download.
  GameObject* back = e.CreateObject("ButtonBack", ctx.overlayCanvas ? ctx.overlayCanvas : ctx.root);
  back->AddComponent<RectLayout>()->Place(Vec2(0.5f, 0.f), Vec2(0.f, 260.f), Vec2(420.f, 130.f));
  auto* backImg = back->AddComponent<Image>(SpriteFactory::ButtonBackground(ButtonStyle::Magenta));
  backImg->type = Image::Type::Sliced;
  back->AddComponent<Button>()->AddListener([] {
    if (AssetBundler::instance) AssetBundler::instance->ButtonBackMenu();
  });
  GameObject* backText = e.CreateObject("Text", back);
  backText->AddComponent<RectLayout>()->Stretch();
  auto* backLabel = backText->AddComponent<Label>("BACK", 54.f);
  backLabel->bold = true;
  back->SetActive(false);
  bundler->ButtonBack = back;
  ctx.bundlerButtonBack = back;

  reg.Register("AssetBundler", bundlerObj);
  auto backRef = []() -> GameObject* {
    return AssetBundler::instance ? AssetBundler::instance->ButtonBack : nullptr;
  };
  reg.Register("AssetBundler.ButtonBack", backRef);
  reg.Register("AssetBundler.ButtonBackMenu", backRef);
}
