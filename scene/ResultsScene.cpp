// Builds the results area of the play scene: the continue offer (SceneContinues), the finish
// screen (SceneFinish), the end-game screen (SceneEndGame) with its suggestion cards, and the
// result side's coin animation (GoldReward).
//
// All four sit on one canvas of their own under the overlay, drawn above the HUD and the car's
// start button (so a screen's backdrop keeps the run's buttons from being pressed under it) and
// below the play loader's covers and the ad panels (50), which must hide or notice over them.
// Inside it, later siblings draw on top: the offer, the finish screen, the end-game screen, and
// the coins last, since they fly over the end-game screen into its gold counter.
//
// The end-game screen takes the gold balance label that the content builder made
// (ctx.goldEndGame) into its top bar; the coins land on that label's coin icon.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "art/NeonPalette.h"
#include "art/SpriteFactory.h"
#include "boot/UiTablet.h"
#include "content/DataManager.h"
#include "platform/automation/Registry.h"
#include "platform/tween/AnimationCurve.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/PixelCanvas.h"
#include "platform/widgets/RectLayout.h"
#include "platform/widgets/ScrollList.h"
#include "platform/widgets/VerticalLayout.h"
#include "run/PlayerController.h"
#include "scene/Builders.h"
#include "scene/LayerWiring.h"
#include "scene/SceneKit.h"
#include "scene/SongCard.h"
#include "ui/GoldReward.h"
#include "ui/InfoLevel.h"
#include "ui/SceneContinues.h"
#include "ui/SceneEndGame.h"
#include "ui/SceneFinish.h"

using namespace vt;
using scenekit::MakeCanvas;
using scenekit::RecycledContent;
using scenekit::Stretched;
using scenekit::Text;
using scenekit::WithAlpha;

namespace {

constexpr int kResultsSortingOrder = 20;  // above the HUD (0) and the car's HUD (5), below 50
constexpr int kCoinCount = 8;
constexpr float kBannerRoom = 170.f;  // canvas units
constexpr float kListTop = 1160.f;    // the suggestion list starts this far below the top  // the
                                      // banner ad sits at the bottom of the end-game screen

Color Lerp(Color a, Color b, float t) {
  t = std::clamp(t, 0.f, 1.f);
  return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
               a.a + (b.a - a.a) * t);
}

// The end-game stars: drawn large with room around them for the lit star's halo, which the
// small shared star pictures clip at their edges once scaled up.
SpritePtr ResultStar(bool on) {
  static SpritePtr cache[2];
  SpritePtr& s = cache[on ? 1 : 0];
  if (s) return s;
  PixelCanvas pc(176, 176);
  const Vec2 c(88.f, 92.f);
  const float r = 56.f;
  auto pts = PixelCanvas::StarPoints(c, r, r * 0.45f);
  auto shape = [pts](Vec2 p) { return PixelCanvas::Polygon(p, pts) - 1.5f; };
  if (on) {
    pc.Glow(shape, WithAlpha(NeonPalette::Orange, 0.6f), r * 0.42f);
    pc.Fill(shape, [c, r](Vec2 p) {
      return Lerp(NeonPalette::Yellow, NeonPalette::Orange, (p.y - (c.y - r)) / (2.f * r));
    });
    auto inner = PixelCanvas::StarPoints(c - Vec2(0.f, r * 0.06f), r * 0.55f, r * 0.25f);
    pc.Fill([inner](Vec2 p) { return PixelCanvas::Polygon(p, inner); },
            WithAlpha(NeonPalette::White, 0.35f));
  } else {
    pc.Fill(shape, WithAlpha(NeonPalette::NavyLight, 0.9f));
    pc.Fill([shape](Vec2 p) { return std::abs(shape(p)) - 2.f; },
            WithAlpha(NeonPalette::Grey, 0.8f));
  }
  s = pc.ToSprite(on ? "result_star_on" : "result_star_off");
  return s;
}

// The countdown's neon ring.
SpritePtr Ring() {
  static SpritePtr s;
  if (s) return s;
  PixelCanvas pc(256, 256);
  const Vec2 c(128.f);
  auto ring = [c](Vec2 p) { return std::abs(PixelCanvas::Circle(p, c, 108.f)) - 4.f; };
  pc.Glow(ring, WithAlpha(NeonPalette::Cyan, 0.7f), 14.f);
  pc.Fill(ring, NeonPalette::Cyan);
  s = pc.ToSprite("result_ring");
  return s;
}

// A fixed-size element at `anchor` + `offset`, turning and scaling about its centre.
GameObject* Element(Engine& e, const std::string& name, GameObject* parent, Vec2 anchor,
                    Vec2 offset, Vec2 size) {
  GameObject* obj = e.CreateObject(name, parent);
  auto* layout = obj->AddComponent<RectLayout>();
  layout->anchorMin = layout->anchorMax = anchor;
  layout->pivot = Vec2(0.5f);
  layout->sizeDelta = size;
  layout->SetAnchoredPosition(offset);
  return obj;
}

Image* AddImage(GameObject* obj, SpritePtr sprite, Color color = NeonPalette::White,
                bool takesHits = false) {
  auto* img = obj->AddComponent<Image>(std::move(sprite), color);
  img->raycastTarget = takesHits;
  return img;
}

Label* Title(Engine& e, const std::string& name, GameObject* parent, Vec2 anchor, Vec2 offset,
             Vec2 size, const std::string& text, float fontSize, Color color, Color glow) {
  Label* l = Text(Element(e, name, parent, anchor, offset, size), text, fontSize, color);
  l->glowColor = glow;
  return l;
}

// A full-screen shade that takes every pointer hit, so nothing under the screen can be pressed.
Image* Backdrop(Engine& e, const std::string& name, GameObject* parent, Color color) {
  return AddImage(Stretched(e, name, parent), SpriteFactory::White(), color, true);
}

GameObject* Halo(Engine& e, GameObject* parent, Vec2 anchor, Vec2 offset, Vec2 size, Color color) {
  GameObject* obj = Element(e, "Glow", parent, anchor, offset, size);
  AddImage(obj, SpriteFactory::Glow(), color);
  return obj;
}

Image* Panel(Engine& e, const std::string& name, GameObject* parent, Vec2 anchor, Vec2 offset,
             Vec2 size) {
  GameObject* obj = Element(e, name, parent, anchor, offset, size);
  auto* img = obj->AddComponent<Image>(SpriteFactory::Panel());
  img->type = Image::Type::Sliced;
  return img;
}

// ---- the continue offer ----

void BuildContinues(SceneContext& ctx, GameObject* canvas) {
  Engine& e = *ctx.engine;
  AutomationRegistry& reg = AutomationRegistry::Get();

  GameObject* root = Stretched(e, "SceneContinues", canvas);
  auto* scn = root->AddComponent<SceneContinues>();
  Backdrop(e, "BGBlack", root, Color(0.f, 0.f, 0.f, 0.62f));
  GameObject* panel =
      Panel(e, "Panel", root, Vec2(0.5f), Vec2(0.f, 40.f), Vec2(900.f, 1160.f))->gameObject;
  Title(e, "Title", panel, Vec2(0.5f, 1.f), Vec2(0.f, -120.f), Vec2(820.f, 120.f), "CONTINUE?",
        96.f, NeonPalette::White, WithAlpha(NeonPalette::Magenta, 0.9f));
  Title(e, "Subtitle", panel, Vec2(0.5f, 1.f), Vec2(0.f, -215.f), Vec2(820.f, 60.f),
        "Watch a video to keep your run going", 40.f, NeonPalette::Grey, Color(0.f, 0.f, 0.f, 0.f))
      ->bold = false;

  // The countdown: a big number inside a glowing disc, and the bar draining under it.
  GameObject* dial =
      Element(e, "Dial", panel, Vec2(0.5f, 0.5f), Vec2(0.f, 130.f), Vec2(420.f, 420.f));
  Halo(e, dial, Vec2(0.5f), Vec2(0.f), Vec2(620.f, 620.f), WithAlpha(NeonPalette::Magenta, 0.5f));
  AddImage(Element(e, "Ring", dial, Vec2(0.5f), Vec2(0.f), Vec2(400.f, 400.f)), Ring());
  Label* count = Title(e, "txtCountCont", dial, Vec2(0.5f), Vec2(0.f, 6.f), Vec2(400.f, 300.f), "5",
                       250.f, NeonPalette::White, WithAlpha(NeonPalette::Cyan, 0.95f));

  GameObject* barBack =
      Element(e, "BarBack", panel, Vec2(0.5f, 0.5f), Vec2(0.f, -135.f), Vec2(700.f, 40.f));
  auto* barBackImg = barBack->AddComponent<Image>(SpriteFactory::BarBack(), NeonPalette::NavyLight);
  barBackImg->type = Image::Type::Sliced;
  barBackImg->raycastTarget = false;
  GameObject* bar = Stretched(e, "BarContinues", barBack);
  auto* barImg = AddImage(bar, SpriteFactory::BarFill());
  barImg->type = Image::Type::Sliced;

  Halo(e, panel, Vec2(0.5f, 0.f), Vec2(0.f, 290.f), Vec2(860.f, 360.f),
       WithAlpha(NeonPalette::Green, 0.25f));
  GameObject* ads = scenekit::AsTextButton(
      e, Element(e, "ButtonAds", panel, Vec2(0.5f, 0.f), Vec2(0.f, 290.f), Vec2(680.f, 170.f)),
      ButtonStyle::Green, {"<sprite=2> CONTINUE", 68.f, NeonPalette::White, 1.15f},
      [scn] { scn->ButtonAds_Click(); });
  GameObject* close = scenekit::AsTextButton(
      e, Element(e, "ButtonClose", panel, Vec2(0.5f, 0.f), Vec2(0.f, 110.f), Vec2(460.f, 120.f)),
      ButtonStyle::Dark, {"NO, THANKS", 48.f, NeonPalette::Cyan, 1.15f},
      [scn] { scn->ButtonClose_Click(); });

  scn->BarContinues = barImg;
  scn->txtCountCont = count;
  root->SetActive(false);
  if (PlayerController::instance && !PlayerController::instance->scnContinues)
    PlayerController::instance->scnContinues = scn;

  reg.Register("SceneContinues", root);
  reg.Register("SceneContinues.BarContinues", bar);
  reg.Register("SceneContinues.txtCountCont", count->gameObject);
  reg.Register("SceneContinues.txtCount", count->gameObject);
  reg.Register("SceneContinues.ButtonAds", ads);
  reg.Register("SceneContinues.ButtonClose", close);
  reg.Register("SceneContinues.ButtonAds_Click", ads);
  reg.Register("SceneContinues.ButtonClose_Click", close);
}

// ---- the result side's coins ----

GoldReward* BuildGoldReward(SceneContext& ctx, GameObject* canvas, Transform* target) {
  Engine& e = *ctx.engine;
  GameObject* root = Stretched(e, "GoldReward_EG", canvas);
  auto* reward = root->AddComponent<GoldReward>();
  reward->imgBG = Backdrop(e, "imgBG", root, Color(0.f, 0.f, 0.f, GoldReward::kRestAlphaBG));
  GameObject* coins = Element(e, "Coins", root, Vec2(0.5f), Vec2(0.f, 120.f), Vec2(10.f, 10.f));
  for (int i = 0; i < kCoinCount; ++i) {
    GameObject* coin =
        Element(e, "Coin" + std::to_string(i), coins, Vec2(0.5f), Vec2(0.f), Vec2(110.f, 110.f));
    AddImage(coin, SpriteFactory::Coin())->preserveAspect = true;
    coin->transform.localScale = Vec3(0.f);
    reward->lstGoldReward.push_back(&coin->transform);
  }
  reward->GoldTarget = target;
  // Out fast, a little past the spot, and back: the coins burst rather than glide.
  reward->valueEase =
      AnimationCurve({{0.f, 0.f, 0.f, 3.2f}, {0.65f, 1.08f, 0.f, 0.f}, {1.f, 1.f, 0.f, 0.f}});
  reward->isEndGame = true;
  root->SetActive(false);
  return reward;
}

// ---- the finish screen ----

SceneFinish* BuildFinish(SceneContext& ctx, GameObject* canvas) {
  Engine& e = *ctx.engine;
  AutomationRegistry& reg = AutomationRegistry::Get();

  GameObject* root = Stretched(e, "SceneFinish", canvas);
  auto* scn = root->AddComponent<SceneFinish>();
  Image* black = Backdrop(e, "BGBlack", root, Color(0.f, 0.f, 0.f, 0.5f));

  // Two neon streaks across the screen, sliding in from opposite sides.
  GameObject* bgL = Element(e, "BG_L", root, Vec2(0.5f, 0.9f), Vec2(0.f), Vec2(1500.f, 26.f));
  bgL->transform.SetLocalEulerAngles(Vec3(0.f, 0.f, 7.f));
  AddImage(Element(e, "Glow", bgL, Vec2(0.5f), Vec2(0.f), Vec2(1700.f, 150.f)),
           SpriteFactory::Glow(), WithAlpha(NeonPalette::Magenta, 0.55f));
  AddImage(Stretched(e, "Line", bgL), SpriteFactory::BarFill())->type = Image::Type::Sliced;
  GameObject* bgR = Element(e, "BG_R", root, Vec2(0.5f, 0.1f), Vec2(0.f), Vec2(1500.f, 26.f));
  bgR->transform.SetLocalEulerAngles(Vec3(0.f, 0.f, 7.f));
  AddImage(Element(e, "Glow", bgR, Vec2(0.5f), Vec2(0.f), Vec2(1700.f, 150.f)),
           SpriteFactory::Glow(), WithAlpha(NeonPalette::Cyan, 0.55f));
  AddImage(Stretched(e, "Line", bgR), SpriteFactory::BarFill(), NeonPalette::Cyan)->type =
      Image::Type::Sliced;

  // The title band.
  GameObject* bgFinish =
      Element(e, "BG_Finish", root, Vec2(0.5f, 0.5f), Vec2(0.f, 560.f), Vec2(1080.f, 230.f));
  AddImage(Stretched(e, "Band", bgFinish), SpriteFactory::White(),
           WithAlpha(NeonPalette::Navy, 0.85f));
  AddImage(Element(e, "EdgeTop", bgFinish, Vec2(0.5f, 1.f), Vec2(0.f), Vec2(1080.f, 6.f)),
           SpriteFactory::White(), NeonPalette::Cyan);
  AddImage(Element(e, "EdgeBottom", bgFinish, Vec2(0.5f, 0.f), Vec2(0.f), Vec2(1080.f, 6.f)),
           SpriteFactory::White(), NeonPalette::Magenta);
  Title(e, "Title", bgFinish, Vec2(0.5f), Vec2(0.f, 8.f), Vec2(1000.f, 180.f), "FINISH!", 140.f,
        NeonPalette::Yellow, WithAlpha(NeonPalette::Orange, 0.9f));

  // The gold box: the score, and the reward on offer.
  GameObject* box =
      Panel(e, "BoxGold", root, Vec2(0.5f), Vec2(0.f, 70.f), Vec2(860.f, 640.f))->gameObject;
  Label* score = Title(e, "txtScore", box, Vec2(0.5f, 1.f), Vec2(0.f, -110.f), Vec2(780.f, 110.f),
                       "<sprite=1>0", 88.f, NeonPalette::White, WithAlpha(NeonPalette::Cyan, 0.7f));
  score->spriteSet = SpriteFactory::IconSet();
  AddImage(Element(e, "Divider", box, Vec2(0.5f, 1.f), Vec2(0.f, -205.f), Vec2(640.f, 4.f)),
           SpriteFactory::White(), WithAlpha(NeonPalette::Cyan, 0.45f));
  Title(e, "Caption", box, Vec2(0.5f, 1.f), Vec2(0.f, -270.f), Vec2(780.f, 70.f), "BONUS GOLD",
        50.f, NeonPalette::Cyan, Color(0.f, 0.f, 0.f, 0.f));
  Halo(e, box, Vec2(0.5f, 0.f), Vec2(0.f, 175.f), Vec2(700.f, 300.f),
       WithAlpha(NeonPalette::Yellow, 0.3f));
  Label* rewardText = Title(e, "txtReward", box, Vec2(0.5f, 0.f), Vec2(0.f, 175.f),
                            Vec2(800.f, 190.f), SceneFinish::RewardText(0), 150.f,
                            NeonPalette::Yellow, WithAlpha(NeonPalette::Orange, 0.85f));
  rewardText->spriteSet = SpriteFactory::IconSet();
  rewardText->spriteScale = 0.9f;

  // The buttons appear with their halo once the box is in.
  GameObject* ads =
      Element(e, "ButtonAds", root, Vec2(0.5f), Vec2(0.f, -410.f), Vec2(900.f, 380.f));
  AddImage(ads, SpriteFactory::Glow(), WithAlpha(NeonPalette::Green, 0.25f));
  scenekit::AsTextButton(e, Element(e, "Button", ads, Vec2(0.5f), Vec2(0.f), Vec2(700.f, 180.f)),
                         ButtonStyle::Green,
                         {"<sprite=2> CLAIM GOLD", 70.f, NeonPalette::White, 1.15f},
                         [scn] { scn->ButtonAds_Click(); });
  GameObject* noThanks = scenekit::AsTextButton(
      e, Element(e, "ButtonNoThank", root, Vec2(0.5f), Vec2(0.f, -600.f), Vec2(460.f, 120.f)),
      ButtonStyle::Dark, {"NO, THANKS", 48.f, NeonPalette::Cyan, 1.15f},
      [scn] { scn->ButtonNoThank_Click(); });
  ads->SetActive(false);
  noThanks->SetActive(false);

  scn->BGBlack = black;
  scn->ButtonAds = ads;
  scn->ButtonNoThank = noThanks;
  scn->BG_L = &bgL->transform;
  scn->BG_R = &bgR->transform;
  scn->BG_Finish = &bgFinish->transform;
  scn->BoxGold = &box->transform;
  scn->txtReward = rewardText;
  scn->txtScore = score;
  root->SetActive(false);

  reg.Register("SceneFinish", root);
  reg.Register("SceneFinish.BGBlack", black->gameObject);
  reg.Register("SceneFinish.ButtonAds", ads);
  reg.Register("SceneFinish.ButtonNoThank", noThanks);
  reg.Register("SceneFinish.ButtonAds_Click", ads->Find("Button"));
  reg.Register("SceneFinish.ButtonNoThank_Click", noThanks);
  reg.Register("SceneFinish.BG_L", bgL);
  reg.Register("SceneFinish.BG_R", bgR);
  reg.Register("SceneFinish.BG_Finish", bgFinish);
  reg.Register("SceneFinish.BoxGold", box);
  reg.Register("SceneFinish.txtReward", rewardText->gameObject);
  reg.Register("SceneFinish.txtScore", score->gameObject);
  return scn;
}

void WireGoldReward(SceneFinish* scn, GoldReward* goldReward) {
  AutomationRegistry& reg = AutomationRegistry::Get();
  scn->GoldReward_EG = goldReward;
  reg.Register("SceneFinish.GoldReward_EG", goldReward->gameObject);
  reg.Register("SceneFinish.GoldReward_EG.imgBG", goldReward->imgBG->gameObject);
  if (goldReward->GoldTarget)
    reg.Register("SceneFinish.GoldReward_EG.GoldTarget", goldReward->GoldTarget->gameObject);
  for (std::size_t i = 0; i < goldReward->lstGoldReward.size(); ++i)
    reg.Register("SceneFinish.GoldReward_EG.lstGoldReward[" + std::to_string(i) + "]",
                 goldReward->lstGoldReward[i]->gameObject);
}

// ---- the end-game screen ----

// Returns the coin icon of the gold label, where the result side's coins land.
Transform* BuildEndGame(SceneContext& ctx, GameObject* canvas) {
  Engine& e = *ctx.engine;
  AutomationRegistry& reg = AutomationRegistry::Get();

  GameObject* root = Stretched(e, "SceneEndGame", canvas);
  auto* scn = root->AddComponent<SceneEndGame>();
  WireEndGame(*scn);
  Backdrop(e, "Background", root, NeonPalette::Night);
  AddImage(Element(e, "GlowTop", root, Vec2(0.5f, 0.78f), Vec2(0.f), Vec2(1500.f, 1100.f)),
           SpriteFactory::Glow(), WithAlpha(NeonPalette::Violet, 0.35f));
  AddImage(Stretched(e, "Vignette", root), SpriteFactory::Vignette());

  // Top bar: the gold balance (made by the content builder) on the right.
  Transform* goldIcon = nullptr;
  GameObject* gold = ctx.goldEndGame;
  if (!gold && DataManager::instance && DataManager::instance->tmpMoneyGold_EG)
    gold = DataManager::instance->tmpMoneyGold_EG->gameObject->parent();
  if (gold) {
    gold->transform.SetParent(&root->transform, false);
    if (auto* l = gold->GetComponent<RectLayout>())
      l->Place(Vec2(1.f, 1.f), Vec2(-40.f, -70.f), Vec2(300.f, 80.f));
    gold->SetActive(true);
    if (GameObject* coin = gold->Find("Coin")) goldIcon = &coin->transform;
  }

  // Song title.
  Title(e, "Header", root, Vec2(0.5f, 1.f), Vec2(0.f, -150.f), Vec2(1000.f, 70.f), "SONG RESULT",
        46.f, NeonPalette::Cyan, WithAlpha(NeonPalette::Cyan, 0.4f));
  Label* name =
      Title(e, "txtNameSong", root, Vec2(0.5f, 1.f), Vec2(0.f, -232.f), Vec2(1000.f, 110.f), "",
            84.f, NeonPalette::White, WithAlpha(NeonPalette::Magenta, 0.75f));
  scenekit::Fit(name);  // a long title fits the screen

  // Three stars, the middle one raised and larger; the lit ones start invisible.
  GameObject* starRow =
      Element(e, "Stars", root, Vec2(0.5f, 1.f), Vec2(0.f, -450.f), Vec2(900.f, 300.f));
  Halo(e, starRow, Vec2(0.5f), Vec2(0.f), Vec2(1100.f, 520.f),
       WithAlpha(NeonPalette::Yellow, 0.12f));
  const Vec2 starAt[3] = {Vec2(-280.f, -30.f), Vec2(0.f, 20.f), Vec2(280.f, -30.f)};
  const float starSize[3] = {280.f, 350.f, 280.f};
  for (int i = 0; i < 3; ++i) {
    GameObject* off = Element(e, "StarOff" + std::to_string(i), starRow, Vec2(0.5f), starAt[i],
                              Vec2(starSize[i], starSize[i]));
    AddImage(off, ResultStar(false));
    GameObject* on = Element(e, "StarOn" + std::to_string(i), starRow, Vec2(0.5f), starAt[i],
                             Vec2(starSize[i], starSize[i]));
    Image* img = AddImage(on, ResultStar(true));
    img->SetAlpha(0.f);
    scn->lstStarOn.push_back(img);
  }

  // Score and gold bonus.
  GameObject* scoreBox =
      Panel(e, "ScoreBox", root, Vec2(0.5f, 1.f), Vec2(0.f, -770.f), Vec2(900.f, 270.f))
          ->gameObject;
  Title(e, "ScoreCaption", scoreBox, Vec2(0.5f, 1.f), Vec2(0.f, -42.f), Vec2(800.f, 50.f), "SCORE",
        40.f, NeonPalette::Grey, Color(0.f, 0.f, 0.f, 0.f));
  Label* score =
      Title(e, "txtScore_EG", scoreBox, Vec2(0.5f, 1.f), Vec2(0.f, -122.f), Vec2(800.f, 130.f), "0",
            120.f, NeonPalette::Yellow, WithAlpha(NeonPalette::Orange, 0.8f));
  Label* goldPlus =
      Title(e, "txtGoldPlus", scoreBox, Vec2(0.5f, 0.f), Vec2(0.f, 55.f), Vec2(800.f, 80.f), "0",
            64.f, NeonPalette::Yellow, WithAlpha(NeonPalette::Orange, 0.5f));
  goldPlus->spriteSet = SpriteFactory::IconSet();
  // A first-run hint over the bonus line; it goes for good once the first count has ended.
  GameObject* hint =
      Element(e, "PanelActive", scoreBox, Vec2(0.5f, 0.f), Vec2(0.f, 55.f), Vec2(820.f, 84.f));
  AddImage(hint, SpriteFactory::BarBack(), NeonPalette::NavyLight)->type = Image::Type::Sliced;
  Label* hintText = Text(Stretched(e, "Text", hint), "Stars and score turn into <sprite=0> gold",
                         38.f, NeonPalette::Cyan, false);
  hintText->spriteSet = SpriteFactory::IconSet();

  // Home and Replay.
  GameObject* home = scenekit::AsTextButton(
      e, Element(e, "ButtonHome", root, Vec2(0.5f, 1.f), Vec2(-235.f, -1000.f), Vec2(420.f, 150.f)),
      ButtonStyle::Dark, {"HOME", 60.f, NeonPalette::Cyan, 1.15f}, [scn] { scn->Home_Click(); });
  GameObject* replay = scenekit::AsTextButton(
      e,
      Element(e, "ButtonReplay", root, Vec2(0.5f, 1.f), Vec2(235.f, -1000.f), Vec2(420.f, 150.f)),
      ButtonStyle::Magenta, {"REPLAY", 60.f, NeonPalette::White, 1.15f},
      [scn] { scn->Replay_Click(); });

  // The suggestion list: every song of the catalog, scrolling between the buttons and the banner.
  Title(e, "MoreSongs", root, Vec2(0.5f, 1.f), Vec2(0.f, -1120.f), Vec2(1000.f, 60.f), "MORE SONGS",
        44.f, NeonPalette::Cyan, WithAlpha(NeonPalette::Cyan, 0.35f));
  GameObject* viewport = e.CreateObject("ScrollLevels", root);
  auto* vpLayout = viewport->AddComponent<RectLayout>();
  vpLayout->anchorMin = Vec2(0.5f, 0.f);
  vpLayout->anchorMax = Vec2(0.5f, 1.f);
  vpLayout->pivot = Vec2(0.5f, 1.f);
  vpLayout->sizeDelta = Vec2(1040.f, -(kListTop + kBannerRoom));
  vpLayout->SetAnchoredPosition(Vec2(0.f, -kListTop));
  // The list takes the drag over its whole window, gaps between cards included.
  viewport->AddComponent<Image>(SpriteFactory::White(), Color(0.f, 0.f, 0.f, 0.f));
  auto* scroll = viewport->AddComponent<ScrollList>();
  // The rows: cards only near the view, handed on as the list scrolls (SceneEndGame).
  RecycledList* rows = RecycledContent(e, viewport, scroll, kSongCardHeight, 18.f, 10.f, 10.f);
  GameObject* content = rows->gameObject;

  scn->PanelActive = hint;
  scn->txtScore_EG = score;
  scn->txtNameSong = name;
  scn->txtGoldPlus = goldPlus;
  // The song card shared with the menu, in its end-game form (the _EG buttons, no favourite).
  SceneContext cardCtx = ctx;
  scn->LevelPrefab = [cardCtx](GameObject* parent) mutable {
    return BuildSongCard(cardCtx, parent, true);
  };
  scn->Content = &content->transform;
  scn->List = rows;
  // Every suggestion by level id: the name scrolls the list to that song's card.
  RegisterSongCards(
      "SceneEndGame.lstInfoLevel", [scn](int id) { return scn->Reveal(id); }, true);
  root->SetActive(false);

  reg.Register("SceneEndGame", root);
  reg.Register("SceneEndGame.PanelActive", hint);
  for (std::size_t i = 0; i < scn->lstStarOn.size(); ++i)
    reg.Register("SceneEndGame.lstStarOn[" + std::to_string(i) + "]",
                 scn->lstStarOn[i]->gameObject);
  reg.Register("SceneEndGame.txtScore_EG", score->gameObject);
  reg.Register("SceneEndGame.txtScore", score->gameObject);
  reg.Register("SceneEndGame.txtNameSong", name->gameObject);
  reg.Register("SceneEndGame.txtGoldPlus", goldPlus->gameObject);
  reg.Register("SceneEndGame.Content", content);
  reg.Register("SceneEndGame.ButtonHome", home);
  reg.Register("SceneEndGame.ButtonReplay", replay);
  reg.Register("SceneEndGame.Home_Click", home);
  reg.Register("SceneEndGame.Replay_Click", replay);
  return goldIcon;
}

}  // namespace

void BuildResults(SceneContext& ctx) {
  Engine& e = *ctx.engine;
  GameObject* parent = ctx.overlayCanvas ? ctx.overlayCanvas : ctx.root;
  GameObject* canvasObj = MakeCanvas(e, "ResultsCanvas", parent, kResultsSortingOrder, true);

  BuildContinues(ctx, canvasObj);
  SceneFinish* finish = BuildFinish(ctx, canvasObj);
  Transform* goldIcon = BuildEndGame(ctx, canvasObj);
  WireGoldReward(finish, BuildGoldReward(ctx, canvasObj, goldIcon));
}
