/*
 * Assembles the demo scene in one pass: global render settings, camera, tube, rows of objects,
 * car, then the optional particles and interface. The DemoTrack component on the world object is
 * created early, and later steps hand it the segments, rows, car and interface elements that it
 * moves or rewrites on each update. Materials are shared, so changing one ball or tube material
 * shows on all the objects that use it. The pointers gathered in Handles let the caller reach the
 * main parts; those belonging to a skipped option stay null.
 */
#include "platform/render/DemoScene.h"

#include <string>

#include "platform/render/Camera.h"
#include "platform/render/CarModel.h"
#include "platform/render/DemoTrack.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/NeonPalette.h"
#include "platform/widgets/RectLayout.h"
#include "platform/widgets/SpriteFactory.h"

namespace vt {

namespace {

constexpr float kTubeRadius = 3.4f;
// This length and kRowSpacing serve twice: they place the objects here and are handed to DemoTrack
// as its wrap distances. If the two uses differed, a gap or overlap would open where the far end
// joins on.
constexpr float kSegmentLength = 4.f;
constexpr float kRowSpacing = 6.f;
constexpr float kLanes[5] = {-2.2f, -1.1f, 0.f, 1.1f, 2.2f};

// Alpha is left as it is, so the factor changes brightness only.
Color Scaled(const Color& c, float k) { return Color(c.r * k, c.g * k, c.b * k, c.a); }

GameObject* Obj(Engine& e, const std::string& name, GameObject* parent, Vec3 pos,
                Vec3 scale = Vec3(1.f)) {
  GameObject* o = e.CreateObject(name, parent);
  o->transform.localPosition = pos;
  o->transform.localScale = scale;
  return o;
}

// Interface helpers: an element at an anchor with an offset and size, in canvas units.
RectLayout* Ui(Engine& e, const std::string& name, GameObject* parent, Vec2 anchor, Vec2 offset,
               Vec2 size) {
  GameObject* o = e.CreateObject(name, parent);
  auto* r = o->AddComponent<RectLayout>();
  r->Place(anchor, offset, size);
  return r;
}

// Pass sliced for sprites stretched to their rectangle, such as panels, bars and the button
// background; icons keep the Image's default type.
Image* AddImage(RectLayout* r, SpritePtr sprite, Color c = Color(1, 1, 1, 1), bool sliced = false) {
  auto* img = r->gameObject->AddComponent<Image>(std::move(sprite), c);
  if (sliced) img->type = Image::Type::Sliced;
  return img;
}

Label* AddLabel(RectLayout* r, const std::string& text, float size, Color c,
                TextAlign align = TextAlign::Center, bool bold = false) {
  auto* l = r->gameObject->AddComponent<Label>(text, size);
  l->color = c;
  l->alignment = align;
  l->bold = bold;
  return l;
}

// Needs a non-null track, because its label and progress pointers are written without a check.
// Also fills in the canvas, title, progress and playButton handles, and Build relies on the last
// of these afterwards.
void BuildInterface(Engine& e, DemoScene::Handles& h, DemoTrack* track) {
  GameObject* root = e.CreateObject("DemoCanvas");
  Canvas* canvas = root->AddComponent<Canvas>();
  // Sizes and offsets below are laid out against this 1080 x 1920 reference: the 1010 wide Hud,
  // for example, leaves 35 units free on either side.
  canvas->referenceResolution = Vec2(1080.f, 1920.f);
  canvas->matchWidthOrHeight = 0.f;
  h.canvas = canvas;
  SpriteSetPtr icons = SpriteFactory::IconSet();

  // Top bar: score and gold.
  RectLayout* hud = Ui(e, "Hud", root, {0.5f, 1.f}, {0.f, -28.f}, {1010.f, 140.f});
  AddImage(hud, SpriteFactory::Panel(), Color(1, 1, 1, 0.92f), true);
  RectLayout* score = Ui(e, "Score", hud->gameObject, {0.f, 0.5f}, {44.f, 0.f}, {480.f, 110.f});
  Label* scoreLabel =
      AddLabel(score, "<sprite=1> 0", 58.f, NeonPalette::White, TextAlign::Left, true);
  // DemoTrack rewrites this text on each update with the same <sprite=1> prefix, so the set must
  // stay attached and index 1 must remain the score's icon.
  scoreLabel->spriteSet = icons;
  RectLayout* gold = Ui(e, "Gold", hud->gameObject, {1.f, 0.5f}, {-44.f, 0.f}, {420.f, 110.f});
  Label* goldLabel =
      AddLabel(gold, "1500 <sprite=0>", 58.f, NeonPalette::Yellow, TextAlign::Right, true);
  goldLabel->spriteSet = icons;
  track->score = scoreLabel;

  // Stars earned so far along the song.
  for (int i = 0; i < 3; ++i) {
    // Centres the middle star: i = 0, 1, 2 gives x = -84, 0, 84. The first two are requested with
    // true and the last with false, a fixed sample that DemoTrack does not update.
    RectLayout* s = Ui(e, "Star" + std::to_string(i), hud->gameObject, {0.5f, 0.5f},
                       {(i - 1) * 84.f, 0.f}, {88.f, 88.f});
    AddImage(s, SpriteFactory::Star(i < 2));
  }

  // Title with inline sprites.
  RectLayout* title = Ui(e, "Title", root, {0.5f, 1.f}, {0.f, -300.f}, {1040.f, 170.f});
  Label* t = AddLabel(title, "VELOTUNNEL", 122.f, NeonPalette::White, TextAlign::Center, true);
  t->glowColor = Color(NeonPalette::Cyan.r, NeonPalette::Cyan.g, NeonPalette::Cyan.b, 0.95f);
  h.title = t;
  RectLayout* sub = Ui(e, "Subtitle", root, {0.5f, 1.f}, {0.f, -408.f}, {1000.f, 80.f});
  Label* st = AddLabel(sub, "<sprite=3> <color=#ff2bd6>NEON</color> RHYTHM RACER <sprite=3>", 50.f,
                       NeonPalette::White, TextAlign::Center, true);
  st->spriteSet = icons;
  st->glowColor =
      Color(NeonPalette::Magenta.r, NeonPalette::Magenta.g, NeonPalette::Magenta.b, 0.6f);

  RectLayout* combo = Ui(e, "Combo", root, {0.5f, 1.f}, {0.f, -500.f}, {700.f, 90.f});
  Label* cl = AddLabel(combo, "Combo x12", 64.f, NeonPalette::Yellow, TextAlign::Center, true);
  cl->glowColor = Color(NeonPalette::Orange.r, NeonPalette::Orange.g, NeonPalette::Orange.b, 0.8f);

  // A song card.
  RectLayout* card = Ui(e, "SongCard", root, {0.5f, 0.f}, {0.f, 470.f}, {980.f, 220.f});
  AddImage(card, SpriteFactory::Panel(), Color(1, 1, 1, 1), true);
  RectLayout* head = Ui(e, "HEAD", card->gameObject, {0.f, 0.5f}, {24.f, 0.f}, {190.f, 190.f});
  Label* hl = AddLabel(head, "<sprite=2>", 172.f, NeonPalette::White);
  // Sprite indices count from 0, so <sprite=2> picks the third name, "Circuit Dreams", which
  // matches the song title beside it.
  hl->spriteSet = SpriteFactory::AvatarSet({"Afterglow", "Bassline", "Circuit Dreams", "Drift"});
  RectLayout* name = Ui(e, "NAMESONG", card->gameObject, {0.f, 0.5f}, {236.f, 8.f}, {480.f, 170.f});
  // The size and colour tags enclose only the second line, so the title keeps the label's own 56
  // and white.
  AddLabel(name, "Circuit Dreams\n<size=38><color=#905cba>Nova Drive</color></size>", 56.f,
           NeonPalette::White, TextAlign::Left, true);
  RectLayout* stars =
      Ui(e, "BESTSTAR", card->gameObject, {1.f, 0.5f}, {-28.f, 40.f}, {210.f, 70.f});
  Label* sl = AddLabel(stars, "<sprite=2>", 64.f, NeonPalette::White, TextAlign::Right);
  sl->spriteSet = SpriteFactory::BestStarSet();
  sl->spriteScale = 1.f;
  RectLayout* fav = Ui(e, "FAV", card->gameObject, {1.f, 0.5f}, {-28.f, -52.f}, {80.f, 80.f});
  Label* fl = AddLabel(fav, "<sprite=1>", 70.f, NeonPalette::White, TextAlign::Right);
  fl->spriteSet = SpriteFactory::FavouriteSet();
  RectLayout* badge =
      Ui(e, "STATUS", card->gameObject, {1.f, 0.5f}, {-120.f, -52.f}, {150.f, 70.f});
  Label* bl = AddLabel(badge, "<sprite=0>", 58.f, NeonPalette::White, TextAlign::Right);
  bl->spriteSet = SpriteFactory::BadgeSet();
  bl->spriteScale = 1.f;

  // Progress bar with the car icon riding on its end.
  RectLayout* bar = Ui(e, "ProgressBar", root, {0.5f, 0.f}, {-50.f, 292.f}, {780.f, 44.f});
  AddImage(bar, SpriteFactory::BarBack(), Color(1, 1, 1, 1), true);
  RectLayout* fillR = Ui(e, "Fill", bar->gameObject, {0.5f, 0.5f}, {0.f, 0.f}, {780.f, 44.f});
  Image* fill = AddImage(fillR, SpriteFactory::BarFill(), Color(1, 1, 1, 1), true);
  // A starting look only, like the "35%" text below: DemoTrack's first update replaces both with
  // values from its own clock, which begins at 0.
  fill->fillAmount = 0.35f;
  h.progress = fill;
  RectLayout* carIcon = Ui(e, "CarIcon", bar->gameObject, {0.5f, 0.5f}, {0.f, 44.f}, {112.f, 56.f});
  AddImage(carIcon, SpriteFactory::CarIcon());
  // Parented to the canvas root rather than the bar. The bar's right edge is at -50 + 390 = 340
  // and this label starts at 430 - 70 = 360, which leaves a gap of 20.
  RectLayout* pct = Ui(e, "Percent", root, {0.5f, 0.f}, {430.f, 292.f}, {140.f, 60.f});
  Label* pl = AddLabel(pct, "35%", 40.f, NeonPalette::Cyan, TextAlign::Center, true);
  track->progressFill = fill;
  track->progressCar = carIcon;
  // Half the bar's 780 width. The icon is anchored to the bar's centre, so its x runs from -390
  // when empty to 390 when full; at 35% it is 390 * (0.7 - 1) = -117.
  track->progressTravel = 390.f;
  track->percent = pl;

  // Play button.
  RectLayout* btn = Ui(e, "ButtonPlay", root, {0.5f, 0.f}, {0.f, 140.f}, {520.f, 140.f});
  AddImage(btn, SpriteFactory::ButtonBackground(ButtonStyle::Cyan), Color(1, 1, 1, 1), true);
  // The Button sits on the same object as the background image, while the caption is a child
  // object with its own layout.
  h.playButton = btn->gameObject->AddComponent<Button>();
  RectLayout* btnText = Ui(e, "Text", btn->gameObject, {0.5f, 0.5f}, {0.f, 4.f}, {500.f, 130.f});
  AddLabel(btnText, "PLAY", 72.f, NeonPalette::Night, TextAlign::Center, true);
}

}  // namespace

DemoScene::Handles DemoScene::Build(Engine& e, const Options& o) {
  Handles h;
  // The render settings are global, so values left by an earlier scene are cleared first;
  // resetting later would discard the ones set below.
  RenderSettings::Reset();
  RenderSettings::fogColor = Color::RGB(0x070A22);
  RenderSettings::fogStart = 18.f;
  RenderSettings::fogEnd = 105.f;
  RenderSettings::ambientColor = Color(0.35f, 0.3f, 0.55f, 1.f);
  RenderSettings::lightDirection = Vec3(0.2f, -1.f, 0.5f);

  GameObject* world = e.CreateObject("DemoWorld");
  h.world = world;

  // The camera and the interface canvas are created outside DemoWorld, so the world object alone
  // does not hold the whole scene. Moving the world would leave the camera behind.
  GameObject* camObj = Obj(e, "Main Camera", nullptr, {0.f, 3.f, -7.f});
  // With this tag Camera::main() returns this camera ahead of untagged ones, whatever their depth.
  camObj->tag = "MainCamera";
  camObj->transform.SetLocalEulerAngles(Vec3(10.f, 0.f, 0.f));
  Camera* cam = camObj->AddComponent<Camera>();
  cam->fieldOfView = 78.f;
  cam->nearClipPlane = 0.1f;
  cam->farClipPlane = 200.f;
  // Matching the fog colour lets distant objects fade into the background without a visible edge.
  cam->backgroundColor = RenderSettings::fogColor;
  h.camera = cam;

  // Tube: two alternating neon looks on one mesh, so all segments draw in one call.
  auto tubeA = Material::Create("TubeCyan", Color::RGB(0x0C1240));
  tubeA->linesAround = 18;
  tubeA->linesAlong = 1;
  tubeA->lineWidth = 0.035f;
  tubeA->lineColor = Color(0.1f, 0.85f, 1.f, 1.1f);
  tubeA->emission = Color(0.01f, 0.015f, 0.05f);
  tubeA->rim = 0.f;
  tubeA->lit = false;
  // The other materials here keep queue 0, so these backdrop segments come after them in the
  // opaque order.
  tubeA->renderQueue = 100;
  auto tubeB = Material::Create("TubeMagenta", Color::RGB(0x120A3A));
  *tubeB = *tubeA;
  tubeB->name = "TubeMagenta";
  // Must follow the whole-material copy above, which would otherwise overwrite it with the cyan
  // line colour.
  tubeB->lineColor = Color(1.f, 0.2f, 0.85f, 1.1f);
  // Raised by its own radius, so that a tube of that radius around this point has its lowest line
  // at y = 0, the height the car is placed at.
  GameObject* tube = Obj(e, "Tube", world, {0.f, kTubeRadius, 0.f});
  // Created before the loops because they append to its segments and rows. Both lists must hold
  // evenly spaced objects, as DemoTrack derives the wrap distance from count times spacing.
  auto* trackComp = world->AddComponent<DemoTrack>();
  trackComp->segmentLength = kSegmentLength;
  trackComp->rowSpacing = kRowSpacing;
  trackComp->nearZ = -4.f;  // rows leave before they reach the lens (the bottom is interface)
  for (int i = 0; i < o.tubeSegments; ++i) {
    // With 40 segments the tube covers 160 units, from z = -9 to 151. A segment that wraps
    // reappears near z = 147, well past the fog's end at 105, so the jump is not noticed.
    GameObject* s =
        Obj(e, "Segment" + std::to_string(i), tube, {0.f, 0.f, -9.f + i * kSegmentLength},
            {kTubeRadius, kTubeRadius, kSegmentLength});
    // Every fourth segment is magenta, which puts one accent ring in each 16 units of tube.
    s->AddComponent<MeshRenderer>(Mesh::SharedTube(), (i % 4 == 0) ? tubeB : tubeA);
    trackComp->segments.push_back(s);
  }

  auto ballA = Material::Create("BallCyan", NeonPalette::Cyan);
  ballA->emission = Scaled(NeonPalette::Cyan, 0.55f);
  ballA->rim = 0.9f;
  ballA->glow = 2.2f;
  ballA->glowColor = Color(0.1f, 0.9f, 1.f, 0.45f);
  auto ballB = Material::Create("BallYellow", NeonPalette::Yellow);
  ballB->emission = Scaled(NeonPalette::Yellow, 0.5f);
  ballB->rim = 0.9f;
  ballB->glow = 2.2f;
  ballB->glowColor = Color(1.f, 0.8f, 0.2f, 0.45f);
  auto red = Material::Create("Obstacle", Color::RGB(0xFF1A1A));
  red->emission = Color(0.55f, 0.02f, 0.02f);
  red->rim = 0.6f;
  red->glow = 1.9f;
  red->glowColor = Color(1.f, 0.08f, 0.05f, 0.5f);
  red->linesAround = 1;  // glowing edges on every face
  red->linesAlong = 1;
  red->lineWidth = 0.05f;
  red->lineColor = Color(1.f, 0.55f, 0.4f, 1.f);
  auto lampA = Material::Create("LampCyan", NeonPalette::Cyan);
  lampA->lit = false;
  lampA->emission = Scaled(NeonPalette::Cyan, 0.4f);
  lampA->glow = 3.f;
  lampA->glowColor = Color(0.1f, 0.9f, 1.f, 0.35f);
  auto lampB = Material::Create("LampMagenta", NeonPalette::Magenta);
  *lampB = *lampA;
  lampB->color = NeonPalette::Magenta;
  lampB->emission = Scaled(NeonPalette::Magenta, 0.4f);
  lampB->glowColor = Color(1.f, 0.2f, 0.85f, 0.35f);

  GameObject* nodes = Obj(e, "Nodes", world, {0.f, 0.f, 0.f});
  for (int r = 0; r < o.rows; ++r) {
    // The row is an empty parent that DemoTrack moves along z; its objects keep their own lane and
    // height. Rows start at z = 8, so the default 20 reach 122.
    GameObject* row = Obj(e, "Row" + std::to_string(r), nodes, {0.f, 0.f, 8.f + r * kRowSpacing});
    int kind = r % 4;
    int lanesUsed = std::min(o.objectsPerRow, 5);
    for (int k = 0; k < lanesUsed; ++k) {
      bool obstacle = kind == 1;
      // Unless every lane is filled, the rows repeat in fours: balls in the middle three lanes,
      // obstacles in both outer lanes plus one inner lane, balls in lanes 1 and 3, then balls in
      // all lanes. The inner obstacle shifts with each repeat: row 1 blocks lane 1, row 5 lane 2,
      // row 9 lane 3 and row 13 lane 1 again.
      bool active = o.fillEveryLane || (kind == 0 && k >= 1 && k <= 3) ||
                    (kind == 1 && (k == 0 || k == 4 || k == (r / 4) % 3 + 1)) ||
                    (kind == 2 && (k == 1 || k == 3)) || kind == 3;
      GameObject* n;
      if (obstacle) {
        // A height of 1.1 centred at 0.55 makes the obstacle stand on y = 0.
        n = Obj(e, "Obstacle", row, {kLanes[k], 0.55f, 0.f}, {0.95f, 1.1f, 0.5f});
        n->AddComponent<MeshRenderer>(Mesh::SharedBox(), red);
      } else {
        n = Obj(e, "Ball", row, {kLanes[k], 0.55f, 0.f}, Vec3(0.62f));
        n->AddComponent<MeshRenderer>(Mesh::SharedSphere(), (r % 3 == 0) ? ballB : ballA);
      }
      // Objects in unused lanes are still created and only switched off, so each row has the same
      // set of children whatever its pattern.
      n->SetActive(active);
    }
    for (int k = 5; k < o.objectsPerRow; ++k) {
      // Counts above five become wall lamps: k = 5 goes to the right and k = 6 to the left. Only
      // the parity of k matters, so larger counts reuse these two positions.
      float side = (k % 2 == 0) ? -1.f : 1.f;
      GameObject* lamp =
          Obj(e, "Lamp", row, {side * (kTubeRadius - 0.45f), 2.1f, 0.f}, {0.12f, 0.9f, 0.12f});
      lamp->AddComponent<MeshRenderer>(Mesh::SharedBox(), (r % 2 == 0) ? lampA : lampB);
    }
    trackComp->rows.push_back(row);
  }

  GameObject* car = CarModel::Build(world);
  car->transform.localPosition = Vec3(0.f, 0.f, 0.f);
  h.car = car;
  // From here on DemoTrack owns the car's x position and rotation and overwrites them on each
  // update.
  trackComp->car = car;

  if (o.particles) {
    // A child of the car, so the emitter follows its sway; it sits one unit behind the car's
    // origin and throws sparks back and upwards.
    GameObject* sparksObj = Obj(e, "Sparks", car, {0.f, 0.25f, -1.0f});
    auto* sparks = sparksObj->AddComponent<ParticleSystem>();
    sparks->emissionRate = 160.f;
    sparks->startLifetime = 0.45f;
    sparks->startSpeed = 3.f;
    sparks->startSize = 0.2f;
    sparks->endSizeFactor = 0.3f;
    sparks->direction = Vec3(0.f, 0.6f, -1.f);
    sparks->spreadAngle = 30.f;
    sparks->boxExtents = Vec3(0.35f, 0.03f, 0.f);
    sparks->gravity = Vec3(0.f, -6.f, -3.f);
    sparks->intensity = 1.2f;
    sparks->colorRows = {
        {Color(0.6f, 1.f, 1.f, 1.f), NeonPalette::Cyan, Color(1.f, 0.17f, 0.84f, 0.6f),
         Color(1.f, 0.17f, 0.84f, 0.f)},
        {Color(1.f, 1.f, 0.7f, 1.f), NeonPalette::Yellow, Color(1.f, 0.5f, 0.1f, 0.f)}};
    h.sparks = sparks;
    GameObject* motesObj = Obj(e, "Motes", world, {0.f, kTubeRadius, 70.f});
    auto* motes = motesObj->AddComponent<ParticleSystem>();
    motes->emissionRate = 60.f;
    motes->startLifetime = 1.6f;
    // Faster than the track's default speed of 24, so the motes overtake the rows and strengthen
    // the sense of speed. In 1.6 seconds at 40 a mote covers about 64 units.
    motes->startSpeed = 40.f;
    motes->speedJitter = 0.2f;
    motes->startSize = 0.14f;
    motes->endSizeFactor = 1.f;
    motes->direction = Vec3(0.f, 0.f, -1.f);
    motes->spreadAngle = 0.f;
    motes->boxExtents = Vec3(2.6f, 2.6f, 40.f);
    motes->colorRows = {
        {Color(0.7f, 0.9f, 1.f, 0.f), Color(0.7f, 0.9f, 1.f, 0.8f), Color(0.7f, 0.9f, 1.f, 0.f)}};
    h.motes = motes;
  }

  if (o.interface) BuildInterface(e, h, trackComp);
  h.track = trackComp;
  // Null when the interface option is off. The listener holds its own shared pointer to the
  // counter, so a click stays valid even after the returned Handles are gone.
  if (h.playButton) {
    std::shared_ptr<int> clicks = h.clicks;
    h.playButton->AddListener([clicks] { ++*clicks; });
  }
  return h;
}

}  // namespace vt
