// Builds the menu area of the play scene: the song menu screen under the menu canvas — backdrop,
// a header with the settings button, the title, the gold balance (DataManager's label, made by the
// content builder and taken into the header here) and the four tabs with their highlight frames,
// the scrolling song list, the gold-for-ad button at the bottom — plus the menu's coin animation
// (GoldReward, wired into AdsManager) and the song card template shared with the end-game screen.
//
// Layout: a 1080 x 1920 portrait canvas matched on width; on tablet shapes UiTablet matches the
// height instead, so the canvas gets wider and the cards stay centred in it. The header moves
// down out of a notch (UiTaiTho). The list's rows are laid out by a RecycledList, which makes
// cards only for the rows near the view; a tab lists only its songs, so they close up.
//
// The settings button is made here (it sits in the header) and bound by the settings builder,
// which runs later and owns the panel it opens.
#include <cstdint>
#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "art/NeonPalette.h"
#include "art/SpriteFactory.h"
#include "boot/UiTablet.h"
#include "boot/UiTaiTho.h"
#include "content/DataManager.h"
#include "platform/automation/Registry.h"
#include "platform/engine/Time.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/PixelCanvas.h"
#include "platform/widgets/RectLayout.h"
#include "platform/widgets/RecycledList.h"
#include "platform/widgets/ScrollList.h"
#include "scene/Builders.h"
#include "scene/LayerWiring.h"
#include "scene/MenuArt.h"
#include "scene/SceneKit.h"
#include "scene/SongCard.h"
#include "ui/GameMenuManager.h"
#include "ui/GlassButton.h"
#include "ui/GoldReward.h"
#include "ui/InfoLevel.h"

using namespace vt;
using scenekit::Bind;
using scenekit::Decor;
using scenekit::Element;
using scenekit::Fit;
using scenekit::RecycledContent;
using scenekit::Stretched;
using scenekit::Text;
using scenekit::WithAlpha;

namespace {

constexpr float kHeaderHeight = 330.f;  // canvas units, from the top
constexpr float kFooterHeight = 200.f;  // from the bottom
constexpr int kRewardCoins = 10;

// The fifth tab lists the player's own songs (MySongsMenu adds them).
const char* const kTabNames[5] = {"ALL", "NEW", "HOT", "<sprite=4> FAV", "MY SONGS"};
constexpr int kTabCount = 5;

// A glass shine sweeping across a button of the given size; it stays inside the button's
// straight middle part so it never shows past the rounded ends.
void AddGlass(Engine& e, GameObject* button, Vec2 size) {
  float h = size.y - 16.f;
  float w = h * 0.5f;
  float travel = size.x * 0.5f - size.y * 0.45f - w * 0.5f;
  if (travel <= 0.f) return;
  GameObject* glass = Element(e, "Glass", button, Vec2(0.5f), Vec2(-travel, 0.f), Vec2(w, h));
  Decor(glass, menuart::GlassShine());
  auto* shine = button->AddComponent<GlassButton>();
  shine->Glass = &glass->transform;
}

void Backdrop(Engine& e, GameObject* parent) {
  Decor(Stretched(e, "Background", parent), SpriteFactory::White(), NeonPalette::Night);
  Decor(Element(e, "GlowTop", parent, Vec2(0.5f, 1.f), Vec2(0.f, -260.f), Vec2(1700.f, 1200.f)),
        SpriteFactory::Glow(), WithAlpha(NeonPalette::Violet, 0.32f));
  Decor(Element(e, "GlowBottom", parent, Vec2(0.5f, 0.f), Vec2(0.f, 120.f), Vec2(1500.f, 900.f)),
        SpriteFactory::Glow(), WithAlpha(NeonPalette::Cyan, 0.10f));
  Decor(Stretched(e, "Vignette", parent), SpriteFactory::Vignette());
}

// A horizontal band across the screen, anchored to the top or the bottom.
GameObject* Band(Engine& e, const char* name, GameObject* parent, bool top, float height) {
  GameObject* band = e.CreateObject(name, parent);
  auto* rl = band->AddComponent<RectLayout>();
  float y = top ? 1.f : 0.f;
  rl->anchorMin = Vec2(0.f, y);
  rl->anchorMax = Vec2(1.f, y);
  rl->pivot = Vec2(0.5f, y);
  rl->sizeDelta = Vec2(0.f, height);
  return band;
}

void BandBackdrop(Engine& e, GameObject* band, bool top) {
  // The band reaches past the screen edge, so a notch shift never opens a gap above it.
  GameObject* bg = e.CreateObject("Backdrop", band);
  bg->AddComponent<RectLayout>()->Stretch(0.f, top ? 0.f : -120.f, 0.f, top ? -120.f : 0.f);
  Decor(bg, SpriteFactory::White(), WithAlpha(NeonPalette::Navy, 0.92f));
  GameObject* line = e.CreateObject("Edge", band);
  auto* rl = line->AddComponent<RectLayout>();
  float y = top ? 0.f : 1.f;
  rl->anchorMin = Vec2(0.f, y);
  rl->anchorMax = Vec2(1.f, y);
  rl->pivot = Vec2(0.5f, 0.5f);
  rl->sizeDelta = Vec2(0.f, 4.f);
  Decor(line, SpriteFactory::White(),
        WithAlpha(top ? NeonPalette::Cyan : NeonPalette::Magenta, 0.7f));
  GameObject* glow = e.CreateObject("EdgeGlow", band);
  auto* gl = glow->AddComponent<RectLayout>();
  gl->anchorMin = Vec2(0.f, y);
  gl->anchorMax = Vec2(1.f, y);
  gl->pivot = Vec2(0.5f, 0.5f);
  gl->sizeDelta = Vec2(0.f, 60.f);
  Decor(glow, SpriteFactory::Glow(),
        WithAlpha(top ? NeonPalette::Cyan : NeonPalette::Magenta, 0.18f));
}

// The menu's coin animation: a dim backdrop and the coins, resting at the centre with scale 0;
// they fly into the coin of the header's gold balance.
GoldReward* BuildMenuGoldReward(Engine& e, GameObject* parent, Transform* target) {
  GameObject* root = Stretched(e, "GoldReward_Menu", parent);
  GameObject* bg = Stretched(e, "imgBG", root);
  auto* img = bg->AddComponent<Image>(SpriteFactory::White(), Color(0.f, 0.f, 0.f, 0.5f));
  auto* reward = root->AddComponent<GoldReward>();
  reward->imgBG = img;
  reward->isEndGame = false;
  reward->GoldTarget = target;
  // A little overshoot as the coins spread.
  reward->valueEase =
      AnimationCurve({{0.f, 0.f, 0.f, 2.6f}, {0.7f, 1.08f, 0.f, 0.f}, {1.f, 1.f, 0.f, 0.f}});
  for (int i = 0; i < kRewardCoins; ++i) {
    GameObject* coin =
        Element(e, "Coin" + std::to_string(i), root, Vec2(0.5f), Vec2(0.f), Vec2(110.f, 110.f));
    Decor(coin, SpriteFactory::Coin())->preserveAspect = true;
    coin->transform.localScale = Vec3(0.f);
    reward->lstGoldReward.push_back(&coin->transform);
  }
  root->SetActive(false);
  return reward;
}

GameObject* MenuCanvas(SceneContext& ctx) {
  GameObject* canvasObj =
      ctx.menuCanvas
          ? ctx.menuCanvas
          : ctx.engine->CreateObject("MenuCanvas", ctx.MENUGAME ? ctx.MENUGAME : ctx.root);
  if (!canvasObj->GetComponent<Canvas>()) {
    canvasObj->AddComponent<Canvas>();
    canvasObj->AddComponent<UiTablet>();
  }
  return canvasObj;
}

}  // namespace

// ---- the song card ----

SpriteSetPtr SongCardAvatars() {
  static SpriteSetPtr set = std::make_shared<SpriteSet>("avatars");
  static std::vector<std::string> titles;
  // Every card asks; comparing the whole catalog once a frame keeps a thousand cards built in
  // one frame from comparing it a thousand times.
  static std::int64_t checkedAt = -1;
  const auto& levels = DataManager::listLevels;
  if (checkedAt == Time::frameCount && titles.size() == levels.size()) return set;
  checkedAt = Time::frameCount;
  bool same = titles.size() == levels.size();
  for (std::size_t i = 0; same && i < levels.size(); ++i) same = titles[i] == levels[i].nameLevel;
  if (!same) {
    titles.clear();
    for (const InfoDataLevel& l : levels) titles.push_back(l.nameLevel);
    set->SetLazy(static_cast<int>(titles.size()), [t = titles](int i) {
      return SpriteFactory::DrawAvatar(i, t[static_cast<std::size_t>(i)]);
    });
  }
  return set;
}

GameObject* BuildSongCard(SceneContext& ctx, GameObject* parent, bool endGame) {
  Engine& e = *ctx.engine;
  GameObject* card = e.CreateObject(endGame ? "SongCard_EG" : "SongCard", parent);
  card->AddComponent<RectLayout>()->Place(Vec2(0.5f, 1.f), Vec2(0.f),
                                          Vec2(kSongCardWidth, kSongCardHeight));
  // The card face takes the pointer, so a drag that starts on it scrolls the list.
  card->AddComponent<Image>(SpriteFactory::Panel())->type = Image::Type::Sliced;
  auto* info = card->AddComponent<InfoLevel>();
  WireSongCard(*info);

  const Vec2 avatarPos(28.f, 0.f);
  const float avatar = 172.f;
  Decor(Element(e, "AvatarHalo", card, Vec2(0.f, 0.5f), avatarPos - Vec2(34.f, 0.f),
                Vec2(avatar + 68.f, avatar + 68.f)),
        SpriteFactory::Glow(), WithAlpha(NeonPalette::Magenta, 0.28f));
  Label* head = Text(Element(e, "HEAD", card, Vec2(0.f, 0.5f), avatarPos, Vec2(avatar, avatar)),
                     InfoLevel::SpriteTag(0), avatar, NeonPalette::White, false);
  head->spriteScale = 1.f;
  head->spriteSet = SongCardAvatars();

  // A shade and a padlock over the avatar of a locked song.
  GameObject* lock = Element(e, "LockMark", card, Vec2(0.f, 0.5f), avatarPos, Vec2(avatar, avatar));
  Decor(lock, menuart::Disc(), WithAlpha(NeonPalette::Night, 0.45f));
  Decor(Element(e, "Padlock", lock, Vec2(0.5f), Vec2(0.f, 4.f), Vec2(80.f, 80.f)),
        menuart::Padlock())
      ->preserveAspect = true;

  Label* status =
      Text(Element(e, "STATUS", card, Vec2(0.f, 0.f), Vec2(58.f, 6.f), Vec2(112.f, 48.f)), "", 48.f,
           NeonPalette::White, false);
  status->spriteScale = 1.f;
  status->spriteSet = SpriteFactory::BadgeSet();

  const float textX = 230.f;
  const float textW = endGame ? 460.f : 440.f;
  Label* name =
      Text(Element(e, "NAMESONG", card, Vec2(0.f, 1.f), Vec2(textX, -28.f), Vec2(textW, 62.f)), "",
           50.f, NeonPalette::White, true, TextAlign::Left);
  name->glowColor = WithAlpha(NeonPalette::Cyan, 0.3f);
  Label* singer =
      Text(Element(e, "SINGER", card, Vec2(0.f, 1.f), Vec2(textX, -94.f), Vec2(textW, 46.f)), "",
           36.f, Mix(NeonPalette::Purple, NeonPalette::White, 0.4f), false, TextAlign::Left);
  // Long titles and names shrink to 60 %, then end in "…", inside their boxes.
  Fit(name);
  Fit(singer);
  // A locked card keeps this: the locked picture (index 4 of the set) where the stars go.
  Label* stars =
      Text(Element(e, "BESTSTAR", card, Vec2(0.f, 0.f), Vec2(textX, 24.f), Vec2(186.f, 62.f)),
           InfoLevel::SpriteTag(4), 62.f, NeonPalette::White, false, TextAlign::Left);
  stars->spriteScale = 1.f;
  stars->spriteSet = menuart::BestStarSet();

  info->HEAD = head;
  info->NAMESONG = name;
  info->SINGER = singer;
  info->BESTSTAR = stars;
  info->STATUS = status;
  info->LockMark = lock;

  if (!endGame) {
    // The favourite toggle: the button is the heart's box; the heart is a label inside it.
    GameObject* fav =
        Element(e, "ButtonFAV", card, Vec2(0.f, 0.f), Vec2(textX + 360.f, 18.f), Vec2(96.f, 96.f));
    fav->AddComponent<Button>()->AddListener([info] { info->ButtonFAV_Click(); });
    Label* mark =
        Text(Stretched(e, "FAV", fav), InfoLevel::SpriteTag(0), 78.f, NeonPalette::White, false);
    mark->spriteScale = 1.f;
    mark->spriteSet = SpriteFactory::FavouriteSet();
    info->FAV = mark;
  }

  const Vec2 playSize(250.f, 124.f);
  GameObject* play = scenekit::FaceButton(e, "ButtonPlay", card, Vec2(1.f, 0.5f), Vec2(-28.f, 0.f),
                                          playSize, ButtonStyle::Green);
  scenekit::AddCaption(e, play, {"PLAY", 56.f, NeonPalette::Night, 1.15f});
  AddGlass(e, play, playSize);
  const Vec2 unlockSize(250.f, 92.f);
  GameObject* ads = scenekit::FaceButton(e, "ButtonAds", card, Vec2(1.f, 1.f), Vec2(-28.f, -20.f),
                                         unlockSize, ButtonStyle::Cyan);
  scenekit::AddCaption(e, ads, {"<sprite=2> FREE", 44.f, NeonPalette::Night, 1.15f});
  GameObject* gold = scenekit::FaceButton(e, "ButtonGold", card, Vec2(1.f, 0.f), Vec2(-28.f, 20.f),
                                          unlockSize, ButtonStyle::Yellow);
  scenekit::AddCaption(
      e, gold,
      {"<sprite=0> " + std::to_string(DataManager::kPriceLevel), 46.f, NeonPalette::Night, 1.15f});
  if (endGame) {
    Bind(play, [info] { info->Button_Play_EG_Click(); });
    Bind(ads, [info] { info->Button_Ads_EG_Click(); });
    Bind(gold, [info] { info->Button_Gold_EG_Click(); });
  } else {
    Bind(play, [info] { info->Button_Play_Click(); });
    Bind(ads, [info] { info->Button_Ads_Click(); });
    Bind(gold, [info] { info->Button_Gold_Click(); });
  }
  if (!endGame) {
    // A player's own song can be taken out again; the button shows on those cards only.
    GameObject* remove =
        scenekit::FaceButton(e, "ButtonRemove", card, Vec2(0.f, 0.f), Vec2(textX + 214.f, 30.f),
                             Vec2(150.f, 60.f), ButtonStyle::Dark);
    scenekit::AddCaption(e, remove,
                         {"REMOVE", 28.f, Mix(NeonPalette::Red, NeonPalette::White, 0.3f), 1.15f});
    Bind(remove, [info] { info->Button_Remove_Click(); });
    remove->SetActive(false);
    info->ButtonRemove = remove;
  }
  info->ButtonPlay = play;
  info->ButtonAds = ads;
  info->ButtonGold = gold;
  // Locked until the card is filled.
  play->SetActive(false);
  return card;
}

namespace {

// One part of a card by its name ("" for the card itself); nullptr when the card has no such part.
GameObject* SongCardPart(InfoLevel* card, const std::string& part, bool endGame) {
  if (!card) return nullptr;
  if (part.empty()) return card->gameObject;
  auto label = [](Label* l) { return l ? l->gameObject : nullptr; };
  if (part == "HEAD") return label(card->HEAD);
  if (part == "NAMESONG" || part == "txtName") return label(card->NAMESONG);
  if (part == "SINGER" || part == "txtSinger") return label(card->SINGER);
  if (part == "BESTSTAR") return label(card->BESTSTAR);
  if (part == "FAV") return label(card->FAV);
  if (part == "STATUS") return label(card->STATUS);
  if (part == "LockMark") return card->LockMark;
  if (part == "ButtonRemove" || part == "Button_Remove_Click") return card->ButtonRemove;
  const std::string eg = endGame ? "_EG" : "";
  if (part == "ButtonPlay" || part == "Button_Play" + eg + "_Click") return card->ButtonPlay;
  if (part == "ButtonAds" || part == "Button_Ads" + eg + "_Click") return card->ButtonAds;
  if (part == "ButtonGold" || part == "Button_Gold" + eg + "_Click") return card->ButtonGold;
  if (!endGame && part == "ButtonFAV_Click")
    return card->FAV ? card->FAV->gameObject->parent() : nullptr;
  return nullptr;
}

// "12].NAMESONG" -> 12 and "NAMESONG"; "12]" -> 12 and "". False for anything else.
bool SplitIndexed(const std::string& rest, int& index, std::string& part) {
  const std::size_t close = rest.find(']');
  if (close == 0 || close == std::string::npos || close > 9) return false;
  for (std::size_t i = 0; i < close; ++i)
    if (rest[i] < '0' || rest[i] > '9') return false;
  index = std::stoi(rest.substr(0, close));
  if (close + 1 == rest.size()) {
    part.clear();
    return true;
  }
  if (rest[close + 1] != '.' || close + 2 == rest.size()) return false;
  part = rest.substr(close + 2);
  return true;
}

}  // namespace

void RegisterSongCards(const std::string& list, std::function<InfoLevel*(int)> reveal,
                       bool endGame) {
  AutomationRegistry::Get().RegisterFamily(
      list + "[", [reveal = std::move(reveal), endGame](const std::string& rest) {
        int id = 0;
        std::string part;
        if (!SplitIndexed(rest, id, part)) return (GameObject*)nullptr;
        return SongCardPart(reveal(id), part, endGame);
      });
}

// ---- the menu ----

void BuildMenu(SceneContext& ctx) {
  Engine& e = *ctx.engine;
  AutomationRegistry& reg = AutomationRegistry::Get();
  GameObject* canvasObj = MenuCanvas(ctx);

  GameObject* menuObj = Stretched(e, "GameMenuManager", canvasObj);
  auto* menu = menuObj->AddComponent<GameMenuManager>();
  ctx.menuObject = menuObj;
  Backdrop(e, menuObj);

  // The song list, between the header and the footer.
  GameObject* list = e.CreateObject("SongList", menuObj);
  list->AddComponent<RectLayout>()->Stretch(0.f, kFooterHeight, 0.f, kHeaderHeight);
  list->AddComponent<Image>(SpriteFactory::White(), Color(0.f, 0.f, 0.f, 0.f));  // drag surface
  auto* scroll = list->AddComponent<ScrollList>();
  list->AddComponent<UiTaiTho>();
  // The rows: cards only near the view, handed on as the list scrolls (GameMenuManager).
  RecycledList* rows = RecycledContent(e, list, scroll, kSongCardHeight, 26.f, 28.f, 48.f);
  GameObject* content = rows->gameObject;
  menu->Content = &content->transform;
  menu->List = rows;
  menu->LevelPrefab = [ctx](GameObject* parent) mutable {
    return BuildSongCard(ctx, parent, false);
  };

  // Header: settings, title, gold; then the tabs.
  // On a notched screen the header and the list move down together; the header's backdrop
  // reaches above the screen, and the list's last rows slide under the footer's padding.
  GameObject* header = Band(e, "Header", menuObj, true, kHeaderHeight);
  header->AddComponent<UiTaiTho>();
  BandBackdrop(e, header, true);
  // The header's contents keep the phone column's width on wider (tablet) canvases, lined up
  // with the cards.
  GameObject* bar = e.CreateObject("Bar", header);
  auto* barLayout = bar->AddComponent<RectLayout>();
  barLayout->anchorMin = Vec2(0.5f, 0.f);
  barLayout->anchorMax = Vec2(0.5f, 1.f);
  barLayout->sizeDelta = Vec2(kSongCardWidth + 80.f, 0.f);

  GameObject* setting =
      scenekit::FaceButton(e, "ButtonSetting", bar, Vec2(0.f, 1.f), Vec2(40.f, -36.f),
                           Vec2(116.f, 116.f), ButtonStyle::Dark);
  Decor(Element(e, "Gear", setting, Vec2(0.5f), Vec2(0.f), Vec2(76.f, 76.f)), menuart::Gear())
      ->preserveAspect = true;

  Label* title =
      Text(Element(e, "Title", bar, Vec2(0.5f, 1.f), Vec2(-10.f, -36.f), Vec2(460.f, 116.f)),
           "VeloTunnel", 70.f, NeonPalette::Cyan, true);
  title->glowColor = WithAlpha(NeonPalette::Magenta, 0.8f);

  GameObject* pill =
      Element(e, "GoldPill", bar, Vec2(1.f, 1.f), Vec2(-36.f, -44.f), Vec2(260.f, 100.f));
  Decor(pill, SpriteFactory::BarBack())->type = Image::Type::Sliced;
  Transform* coinTarget = nullptr;
  GameObject* gold = ctx.goldMenu;
  if (!gold && DataManager::instance && DataManager::instance->tmpMoneyGold)
    gold = DataManager::instance->tmpMoneyGold->gameObject->parent();
  if (gold) {
    gold->transform.SetParent(&pill->transform, false);
    gold->transform.localPosition = Vec3(0.f);
    if (auto* rl = gold->GetComponent<RectLayout>())
      rl->Place(Vec2(0.f, 0.5f), Vec2(14.f, 0.f), Vec2(236.f, 76.f));
    if (GameObject* coin = gold->Find("Coin")) coinTarget = &coin->transform;
  }

  const float tabW = 190.f, tabH = 104.f, tabGap = 12.f;
  const float tabsLeft = -(kTabCount * tabW + (kTabCount - 1) * tabGap) * 0.5f;
  for (int i = 0; i < kTabCount; ++i) {
    float x = tabsLeft + tabW * 0.5f + i * (tabW + tabGap);
    GameObject* tab = scenekit::FaceButton(e, "Tab" + std::to_string(i), bar, Vec2(0.5f, 1.f),
                                           Vec2(x, -184.f), Vec2(tabW, tabH), ButtonStyle::Dark);
    GameObject* frame = Stretched(e, "FrameOn", tab);
    Decor(frame, SpriteFactory::ButtonBackground(ButtonStyle::Magenta),
          WithAlpha(NeonPalette::White, 0.55f))
        ->type = Image::Type::Sliced;
    GameObject* outline = e.CreateObject("Outline", frame);
    outline->AddComponent<RectLayout>()->Stretch(-10.f, -10.f, -10.f, -10.f);
    Decor(outline, SpriteFactory::Frame())->type = Image::Type::Sliced;
    frame->SetActive(i == 0);  // the all-songs tab is current at start
    scenekit::AddCaption(e, tab, {kTabNames[i], i == 4 ? 30.f : 40.f, NeonPalette::White, 1.15f});
    Bind(tab, [menu, i] { menu->ButtonMenuTop(i); });
    menu->lstFrameOn.push_back(frame);
    reg.Register("GameMenuManager.ButtonMenuTop(" + std::to_string(i) + ")", tab);
    reg.Register("GameMenuManager.lstFrameOn[" + std::to_string(i) + "]", frame);
  }

  // Footer: gold for a video.
  GameObject* footer = Band(e, "Footer", menuObj, false, kFooterHeight);
  BandBackdrop(e, footer, false);
  const Vec2 adSize(720.f, 128.f);
  GameObject* adButton = scenekit::FaceButton(e, "ButtonAds_GoldMenu", footer, Vec2(0.5f, 0.5f),
                                              Vec2(0.f, 4.f), adSize, ButtonStyle::Yellow);
  scenekit::AddCaption(
      e, adButton,
      {"<sprite=2>  FREE +" + std::to_string(AdsManager::kReward_Gold) + " <sprite=0>", 54.f,
       NeonPalette::Night, 1.15f});
  AddGlass(e, adButton, adSize);
  Bind(adButton, [menu] { menu->ButtonAds_GoldMenu(); });

  // The coin animation of the gold-for-ad reward, above everything on the menu.
  GoldReward* reward = BuildMenuGoldReward(e, menuObj, coinTarget);
  AdsManager* ads =
      ctx.adsObject ? ctx.adsObject->GetComponent<AdsManager>() : AdsManager::instance;
  if (ads) ads->GoldReward_Menu = reward;

  // Names for the automation driver.
  reg.Register("GameMenuManager", menuObj);
  reg.Register("GameMenuManager.Content", content);
  reg.Register("GameMenuManager.SongList", list);
  reg.Register("GameMenuManager.ButtonAds_GoldMenu", adButton);
  reg.Register("GameMenuManager.ButtonSetting", setting);
  reg.Register("GameMenuManager.GoldReward", reward->gameObject);
  // Every song's card by level id: the name brings the card into view (or, for a song the tab
  // hides, into being, hidden), so a script reaches any song of a list of any length.
  RegisterSongCards(
      "GameMenuManager.lstInfoLevel", [menu](int id) { return menu->Reveal(id); }, false);
  reg.RegisterFamily("GameMenuManager.lstLevel[", [menu](const std::string& rest) {
    int id = 0;
    std::string part;
    if (!SplitIndexed(rest, id, part) || !part.empty()) return (GameObject*)nullptr;
    InfoLevel* card = menu->Reveal(id);
    return card ? card->gameObject : nullptr;
  });
}
