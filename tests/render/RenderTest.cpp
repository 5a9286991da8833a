// Pixel checks of the renderer: projection, camera conversions, interface drawing, screenshots.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "RenderFixture.h"
#include "art/SpriteFactory.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TextureAtlas.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/RectLayout.h"
#include "support/RunScene.h"

using namespace vt;

namespace {

const Color kBackground(0.f, 0.f, 0.2f, 1.f);

Camera* MakeCamera(Engine& e, Vec3 pos, Vec3 euler, float fov = 60.f) {
  GameObject* o = e.CreateObject("Camera");
  o->transform.localPosition = pos;
  o->transform.SetLocalEulerAngles(euler);
  Camera* c = o->AddComponent<Camera>();
  c->fieldOfView = fov;
  c->backgroundColor = kBackground;
  return c;
}

GameObject* MakeBox(Engine& e, Vec3 pos, Vec3 size, Color color) {
  GameObject* o = e.CreateObject("Box");
  o->transform.localPosition = pos;
  o->transform.localScale = size;
  auto mat = Material::Create("flat", color);
  mat->lit = false;
  mat->rim = 0.f;
  o->AddComponent<MeshRenderer>(Mesh::SharedBox(), mat);
  return o;
}

Canvas* MakeCanvas(Engine& e) {
  Canvas* c = e.CreateObject("Canvas")->AddComponent<Canvas>();
  c->referenceResolution = Vec2(1080.f, 1920.f);
  return c;
}

RectLayout* Element(Engine& e, GameObject* parent, Vec2 offset, Vec2 size) {
  auto* r = e.CreateObject("el", parent)->AddComponent<RectLayout>();
  r->sizeDelta = size;
  r->SetAnchoredPosition(offset);
  return r;
}

}  // namespace

using RenderTest = RenderFixture;

TEST_F(RenderTest, RedBoxRendersRedAtItsProjectedCentre) {
  Camera* cam = MakeCamera(*engine_, {0.f, 0.f, 0.f}, {0.f, 0.f, 0.f});
  MakeBox(*engine_, {1.5f, -1.f, 10.f}, Vec3(2.f), Color(1.f, 0.f, 0.f));
  Step();
  Vec3 s = cam->WorldToScreenPoint(Vec3(1.5f, -1.f, 10.f));
  EXPECT_GT(s.x, 270.f);  // right of centre
  EXPECT_LT(s.y, 480.f);  // below centre
  EXPECT_TRUE(IsRed(renderer_->PixelAt(int(s.x), int(s.y))));
  EXPECT_TRUE(Near(renderer_->PixelAt(int(s.x) - 150, int(s.y)), kBackground));
  EXPECT_TRUE(Near(renderer_->PixelAt(10, 950), kBackground));
}

TEST_F(RenderTest, ScreenPointAtADepthLandsWhereItIsDrawn) {
  // A turned, offset camera: the point computed from a pixel gets a box, which is then drawn
  // under that very pixel; and the pixel's world point at the box's depth lies in the box.
  Camera* cam = nullptr;
  struct Probe {
    float x, y, depth;
  };
  const Probe probes[] = {{300.f, 600.f, 12.f}, {100.f, 200.f, 6.f}, {500.f, 900.f, 20.f}};
  for (const Probe& p : probes) {
    std::unique_ptr<Renderer> renderer = engine_->Remove(*renderer_);
    engine_.reset();
    engine_ = std::make_unique<Engine>();
    engine_->Add(std::make_unique<vt::Input>(), vt::Slot::Input);
    engine_->Add(std::make_unique<vt::UiSystem>(), vt::Slot::Interface);
    renderer_ = &engine_->Add(std::move(renderer), vt::Slot::Renderer);
    cam = MakeCamera(*engine_, {3.f, 2.f, -5.f}, {10.f, -15.f, 5.f}, 100.f);
    Vec3 w = cam->ScreenToWorldPoint(Vec3(p.x, p.y, p.depth));
    GameObject* box = MakeBox(*engine_, w, Vec3(0.4f), Color(1.f, 0.f, 0.f));
    box->transform.SetRotation(cam->transform().rotation());  // face the camera squarely
    Step();
    EXPECT_TRUE(IsRed(renderer_->PixelAt(int(p.x), int(p.y)))) << p.x << "," << p.y;
    Vec3 back = cam->WorldToScreenPoint(w);
    EXPECT_NEAR(back.x, p.x, 1e-2f);
    EXPECT_NEAR(back.y, p.y, 1e-2f);
    EXPECT_NEAR(back.z, p.depth, 1e-3f);
    // ... and only there: the box is small on screen.
    EXPECT_FALSE(IsRed(renderer_->PixelAt(int(p.x) + 60, int(p.y))));
    EXPECT_FALSE(IsRed(renderer_->PixelAt(int(p.x), int(p.y) - 60)));
  }
}

TEST_F(RenderTest, HalfFilledImageFillsHalfItsRectangle) {
  Canvas* canvas = MakeCanvas(*engine_);
  Image* img = Element(*engine_, canvas->gameObject, {0.f, 0.f}, {800.f, 100.f})
                   ->gameObject->AddComponent<Image>();
  img->color = Color(1.f, 0.f, 0.f);
  img->fillAmount = 0.5f;
  Step();
  // 800 units = 400 px from x 70 to 470; filled up to 270.
  EXPECT_TRUE(IsRed(renderer_->PixelAt(80, 480)));
  EXPECT_TRUE(IsRed(renderer_->PixelAt(265, 480)));
  EXPECT_FALSE(IsRed(renderer_->PixelAt(275, 480)));
  EXPECT_FALSE(IsRed(renderer_->PixelAt(460, 480)));
  img->fillAmount = 1.f;
  Step();
  EXPECT_TRUE(IsRed(renderer_->PixelAt(460, 480)));
}

TEST_F(RenderTest, InactiveOrFadedGroupDrawsNothing) {
  Canvas* canvas = MakeCanvas(*engine_);
  GameObject* group = Element(*engine_, canvas->gameObject, {0.f, 0.f}, {600.f, 600.f})->gameObject;
  auto* cg = group->AddComponent<CanvasGroup>();
  Image* img =
      Element(*engine_, group, {0.f, 0.f}, {400.f, 400.f})->gameObject->AddComponent<Image>();
  img->color = Color(1.f, 0.f, 0.f);
  Step();
  EXPECT_TRUE(IsRed(renderer_->PixelAt(270, 480)));
  Color bg = renderer_->PixelAt(5, 5);
  group->SetActive(false);
  Step();
  EXPECT_TRUE(Near(renderer_->PixelAt(270, 480), bg));
  group->SetActive(true);
  cg->alpha = 0.f;
  Step();
  EXPECT_TRUE(Near(renderer_->PixelAt(270, 480), bg));
  cg->alpha = 0.5f;  // half: a blend of red and the background
  Step();
  Color half = renderer_->PixelAt(270, 480);
  EXPECT_NEAR(half.r, 0.5f * 1.f + 0.5f * bg.r, 0.03f);
}

TEST_F(RenderTest, CoveredButtonShowsTheCoverAndTakesNoClick) {
  Canvas* canvas = MakeCanvas(*engine_);
  RectLayout* b = Element(*engine_, canvas->gameObject, {0.f, 0.f}, {400.f, 200.f});
  b->gameObject->AddComponent<Image>(SpriteFactory::White(), Color(0.f, 1.f, 0.f));
  int clicks = 0;
  b->gameObject->AddComponent<Button>()->AddListener([&] { ++clicks; });
  Image* cover = Element(*engine_, canvas->gameObject, {0.f, 0.f}, {1080.f, 1920.f})
                     ->gameObject->AddComponent<Image>();
  cover->color = Color(1.f, 0.f, 0.f, 1.f);
  Vec2 c = UiSystem::ScreenCenter(b->gameObject);
  Input::QueuePointerDown(c);
  Step();
  Input::QueuePointerUp();
  Step(2);
  EXPECT_TRUE(IsRed(renderer_->PixelAt(int(c.x), int(c.y))));
  EXPECT_EQ(clicks, 0);
  cover->gameObject->SetActive(false);
  Input::QueuePointerDown(c);
  Step();
  Input::QueuePointerUp();
  Step(2);
  EXPECT_EQ(clicks, 1);
  Color g = renderer_->PixelAt(int(c.x), int(c.y));
  EXPECT_GT(g.g, 0.9f);
  EXPECT_LT(g.r, 0.1f);
}

TEST_F(RenderTest, LabelWithASpriteTagDrawsWider) {
  Canvas* canvas = MakeCanvas(*engine_);
  RectLayout* r = Element(*engine_, canvas->gameObject, {0.f, 0.f}, {1000.f, 200.f});
  Label* label = r->gameObject->AddComponent<Label>("SCORE", 80.f);
  label->spriteSet = SpriteFactory::IconSet();
  label->alignment = TextAlign::Left;
  auto inkWidth = [&] {
    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    renderer_->ReadPixels(px, w, h);
    int minX = w, maxX = -1;
    for (int y = 430; y < 530; ++y)
      for (int x = 0; x < w; ++x) {
        const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
        if (p[0] + p[1] + p[2] > 200) {
          minX = std::min(minX, x);
          maxX = std::max(maxX, x);
        }
      }
    return maxX - minX;
  };
  Step();
  int plain = inkWidth();
  label->text = "<sprite=0>SCORE";
  Step();
  int withSprite = inkWidth();
  EXPECT_GT(plain, 50);
  EXPECT_GT(withSprite, plain + 30);  // the coin is 80 units (40 px) tall and round
}

TEST_F(RenderTest, ParticlesLightUpTheirPlace) {
  Camera* cam = MakeCamera(*engine_, {0.f, 0.f, 0.f}, {0.f, 0.f, 0.f});
  GameObject* o = engine_->CreateObject("fx");
  o->transform.localPosition = Vec3(0.f, 0.f, 8.f);
  auto* ps = o->AddComponent<ParticleSystem>();
  ps->emissionRate = 0.f;
  ps->burstCount = 50;
  ps->startSpeed = 0.f;
  ps->startSize = 1.5f;
  ps->endSizeFactor = 1.f;
  ps->startLifetime = 10.f;
  ps->colorRows = {{Color(0.f, 1.f, 0.f, 1.f)}, {Color(0.f, 0.f, 1.f, 1.f)}};
  Step();
  Vec3 s = cam->WorldToScreenPoint(o->transform.position());
  Color c = renderer_->PixelAt(int(s.x), int(s.y));
  EXPECT_GT(c.g, 0.8f);
  ps->SetColorRow(1);
  Step();
  c = renderer_->PixelAt(int(s.x), int(s.y));
  EXPECT_GT(c.b, 0.8f);
  EXPECT_LT(c.g, 0.1f);
  ps->Clear();
  Step();
  EXPECT_TRUE(Near(renderer_->PixelAt(int(s.x), int(s.y)), kBackground));
}

TEST_F(RenderTest, ScreenshotWritesAPngOfTheFrame) {
  UiScreen::SetSize(540, 960);
  MakeCamera(*engine_, {0.f, 0.f, 0.f}, {0.f, 0.f, 0.f});
  Step();
  auto path =
      std::filesystem::temp_directory_path() / ("vt_shot_" + std::to_string(::getpid()) + ".png");
  std::string err;
  ASSERT_TRUE(renderer_->Screenshot(path.string(), &err)) << err;
  std::ifstream f(path, std::ios::binary);
  std::vector<unsigned char> head(24);
  f.read(reinterpret_cast<char*>(head.data()), 24);
  const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_TRUE(std::equal(sig, sig + 8, head.begin()));
  auto be32 = [&](int at) {
    return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3];
  };
  EXPECT_EQ(be32(16), 540);
  EXPECT_EQ(be32(20), 960);
  std::filesystem::remove(path);
  EXPECT_FALSE(renderer_->Screenshot("/nonexistent-dir/x.png", &err));
  EXPECT_FALSE(err.empty());
}

// The run as the game builds it: the tube, the rows, the car and the HUD in a few dozen draw
// calls, with the START button reachable and starting the run.
TEST_F(RenderTest, RunSceneDrawsInAFewDozenCalls) {
  runscene::RunScene run;
  ASSERT_TRUE(run.Build(*engine_));
  renderer_->bloom = 0;
  Step(10);
  GameObject* start = PlayerController::instance->ButtonStart;
  ASSERT_TRUE(start && start->activeInHierarchy());
  Button* button = start->GetComponent<Button>();
  ASSERT_TRUE(button && UiSystem::IsClickable(*button));
  Input::QueuePointerDown(UiSystem::ScreenCenter(start));
  Step();
  Input::QueuePointerUp();
  Step(4 * 60);  // the camera's intro, then the run
  EXPECT_FALSE(start->activeSelf());
  EXPECT_TRUE(SpawnNode::instance->sqNode.IsActive());
  EXPECT_LT(SpawnNode::instance->transform().localPosition.z, 0.f);  // the track moves
  // About 130 meshes, the trails' and wind's particles and the HUD's quads (score, combo, the
  // star bar), batched into well under 40 calls.
  EXPECT_GT(renderer_->stats.meshInstances, 100);
  EXPECT_GT(renderer_->stats.sprites, 25);
  EXPECT_GT(run.Particles(), 20);
  EXPECT_LT(renderer_->stats.drawCalls, 40);
  EXPECT_GT(renderer_->stats.uiQuads, 8);
}

TEST_F(RenderTest, AnUnchangedFrameIsSkippedAndEveryKindOfChangeIsDrawn) {
  // An idle screen costs nothing: a frame identical to the last one draws no pixel. Each change
  // below alters the picture and must be drawn in the frame it happens, then rest again.
  Camera* cam = MakeCamera(*engine_, {0.f, 0.f, 0.f}, {0.f, 0.f, 0.f});
  GameObject* box = MakeBox(*engine_, {0.f, 0.f, 10.f}, Vec3(2.f), Color(1.f, 0.f, 0.f));
  Canvas* canvas = MakeCanvas(*engine_);
  RectLayout* el = Element(*engine_, canvas->gameObject, {-300.f, 600.f}, {200.f, 200.f});
  Image* img = el->gameObject->AddComponent<Image>();
  img->color = Color(0.f, 1.f, 0.f);
  Step(2);
  EXPECT_TRUE(renderer_->IsIdle());
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  MeshRenderer* mr = box->GetComponent<MeshRenderer>();
  const std::vector<Change> changes = {
      {"interface colour", [&] { img->color = Color(0.f, 0.f, 1.f); }},
      {"interface position", [&] { el->SetAnchoredPosition(Vec2(-280.f, 600.f)); }},
      {"interface hidden", [&] { el->gameObject->SetActive(false); }},
      {"object moved", [&] { box->transform.localPosition.x = 1.f; }},
      {"material colour", [&] { mr->material->color = Color(1.f, 1.f, 0.f); }},
      {"camera turned", [&] { cam->transform().SetLocalEulerAngles(Vec3(0.f, 5.f, 0.f)); }},
      {"background", [&] { cam->backgroundColor = Color(0.2f, 0.f, 0.f); }},
      {"fog", [&] { RenderSettings::fog = true; }},
      {"frame size", [&] { UiScreen::SetSize(400, 700); }},
  };
  long skipped = renderer_->framesSkipped;
  for (const Change& c : changes) {
    c.apply();
    Step();
    EXPECT_FALSE(renderer_->IsIdle()) << c.what;
    Step();
    EXPECT_TRUE(renderer_->IsIdle()) << c.what;
  }
  EXPECT_EQ(renderer_->framesSkipped, skipped + static_cast<long>(changes.size()));
  // What stands is the last picture drawn: the yellow box on the new background.
  EXPECT_EQ(renderer_->width(), 400);
  Vec3 s = cam->WorldToScreenPoint(Vec3(1.f, 0.f, 10.f));
  Color c = renderer_->PixelAt(int(s.x), int(s.y));
  EXPECT_TRUE(c.r > 0.8f && c.g > 0.8f && c.b < 0.25f);
  // DrawFrame always draws, changed or not, and draws the same picture.
  long before = renderer_->framesSkipped;
  renderer_->DrawFrame();
  EXPECT_EQ(renderer_->framesSkipped, before);
  Color again = renderer_->PixelAt(int(s.x), int(s.y));
  EXPECT_TRUE(Near(again, c));
}

TEST_F(RenderTest, ALowerRenderScaleDrawsThe3DSmallerAndTheInterfaceAtFullSize) {
  Camera* cam = MakeCamera(*engine_, {0.f, 0.f, 0.f}, {0.f, 0.f, 0.f});
  MakeBox(*engine_, {0.f, 0.f, 10.f}, Vec3(2.f), Color(1.f, 0.f, 0.f));
  Canvas* canvas = MakeCanvas(*engine_);
  // A one-pixel-wide green line on a full-size interface (a canvas unit is half a pixel here).
  RectLayout* line = Element(*engine_, canvas->gameObject, {-0.5f * 2.f, 0.f}, {2.f, 1600.f});
  line->gameObject->AddComponent<Image>()->color = Color(0.f, 1.f, 0.f);
  for (float scale : {1.f, 0.5f}) {
    renderer_->renderScale = scale;
    Step();
    EXPECT_FLOAT_EQ(renderer_->stats.renderScale, scale);
    EXPECT_EQ(renderer_->width(), 540);
    EXPECT_EQ(renderer_->height(), 960);
    Vec3 s = cam->WorldToScreenPoint(Vec3(0.6f, 0.3f, 10.f));
    EXPECT_TRUE(IsRed(renderer_->PixelAt(int(s.x), int(s.y)))) << scale;
    EXPECT_TRUE(Near(renderer_->PixelAt(10, 950), kBackground)) << scale;
    // The line keeps its one sharp pixel column whatever the 3D pass's size.
    int greens = 0;
    for (int x = 260; x < 280; ++x) {
      Color c = renderer_->PixelAt(x, 700);
      if (c.g > 0.9f && c.r < 0.1f) ++greens;
    }
    EXPECT_EQ(greens, 1) << scale;
  }
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  ASSERT_TRUE(renderer_->ReadPixels(rgba, w, h));
  EXPECT_EQ(w, 540);
  EXPECT_EQ(h, 960);
}

TEST_F(RenderTest, WithoutACameraTheInterfaceIsTheWholeFrameAtAnyRenderScale) {
  // A screen of interface only (the menu) has no 3D pass to scale: it is drawn at full size,
  // and a moving quad redraws only its part of it.
  Canvas* canvas = MakeCanvas(*engine_);
  RectLayout* dot = Element(*engine_, canvas->gameObject, {-100.f, 0.f}, {60.f, 60.f});
  dot->gameObject->AddComponent<Image>()->color = Color(0.f, 1.f, 0.f);
  renderer_->renderScale = 0.5f;
  Step(2);
  EXPECT_FLOAT_EQ(renderer_->stats.renderScale, 1.f);
  dot->SetAnchoredPosition(Vec2(40.f, 0.f));
  Step();
  EXPECT_TRUE(renderer_->stats.partial);
  Color c = renderer_->PixelAt(270 + 20, 480);
  EXPECT_TRUE(c.g > 0.9f && c.r < 0.1f);
}

TEST_F(RenderTest, APartRedrawnAroundMovedQuadsEqualsTheWholeFrameDrawnAgain) {
  // A small quad moving over a 3D object and a translucent panel: only the rectangle around its
  // old and new place is drawn, and the result is pixel for pixel what a full redraw gives —
  // with the 3D pass at full size (drawn again under the rectangle) and at half size (its
  // picture kept and scaled up again under the rectangle).
  MakeCamera(*engine_, {0.f, 0.f, 0.f}, {0.f, 0.f, 0.f});
  MakeBox(*engine_, {0.f, 0.f, 10.f}, Vec3(3.f), Color(1.f, 0.f, 0.f));
  Canvas* canvas = MakeCanvas(*engine_);
  Image* panel = Element(*engine_, canvas->gameObject, {0.f, 0.f}, {900.f, 900.f})
                     ->gameObject->AddComponent<Image>();
  panel->color = Color(0.f, 0.f, 1.f, 0.4f);
  RectLayout* dot = Element(*engine_, canvas->gameObject, {-100.f, 0.f}, {60.f, 60.f});
  dot->gameObject->AddComponent<Image>()->color = Color(0.f, 1.f, 0.f);
  // A second one far below, moving too: two rectangles, not one around both.
  RectLayout* low = Element(*engine_, canvas->gameObject, {0.f, -800.f}, {40.f, 40.f});
  low->gameObject->AddComponent<Image>()->color = Color(1.f, 1.f, 0.f, 0.7f);
  for (float scale : {1.f, 0.5f}) {
    renderer_->renderScale = scale;
    dot->SetAnchoredPosition(Vec2(-100.f, 0.f));
    low->SetAnchoredPosition(Vec2(100.f, -800.f));
    Step(2);
    for (float x : {-80.f, -60.f, 300.f}) {
      dot->SetAnchoredPosition(Vec2(x, 0.f));
      low->SetAnchoredPosition(Vec2(-x, -800.f));
      Step();
      EXPECT_TRUE(renderer_->stats.partial) << x << " at scale " << scale;
      // Small steps: old and new places overlap, one rectangle for each quad.
      if (x < 0.f) {
        EXPECT_EQ(renderer_->stats.partialRects, 2) << x << " at scale " << scale;
      }
      EXPECT_FLOAT_EQ(renderer_->stats.renderScale, scale);
      std::vector<std::uint8_t> part, full;
      int w = 0, h = 0;
      ASSERT_TRUE(renderer_->ReadPixels(part, w, h));
      renderer_->DrawFrame();
      EXPECT_FALSE(renderer_->stats.partial);
      ASSERT_TRUE(renderer_->ReadPixels(full, w, h));
      std::size_t differing = 0;
      for (std::size_t i = 0; i < part.size(); ++i)
        if (std::abs(int(part[i]) - int(full[i])) > 1) ++differing;
      EXPECT_EQ(differing, 0u) << x << " at scale " << scale;
    }
  }
  // A change of the 3D picture redraws everything.
  RenderSettings::fog = true;
  Step();
  EXPECT_FALSE(renderer_->stats.partial);
}

TEST_F(RenderTest, TheAtlasKeepsPicturesAcrossFramesPagesShelvesAndGrowsWhenAFrameNeedsIt) {
  // Scrolling through many pictures: each stays where it is while in use, the shelf used least
  // recently is emptied for new ones, and only a frame that needs more than the whole atlas
  // makes it grow (or, at its largest, start over).
  surface_->MakeCurrent();
  TextureAtlas atlas;
  ASSERT_TRUE(atlas.Init(64, 128));
  std::vector<SpritePtr> pics;
  for (int i = 0; i < 40; ++i) pics.push_back(Sprite::Create("p" + std::to_string(i), 28, 14));
  TextureAtlas::Region r0, again;
  // 64 x 64 holds two 30-wide pictures on each of four 16-high shelves (the first shelf also
  // holds the white block): frames of four new pictures page shelves without a reset.
  for (int frame = 0; frame < 10; ++frame) {
    atlas.BeginFrame();
    ASSERT_TRUE(atlas.Lookup(*pics[0], r0));  // in use in every frame: never moves
    for (int k = 0; k < 2; ++k) ASSERT_TRUE(atlas.Lookup(*pics[1 + frame * 2 + k], again));
    if (frame == 0) {
      TextureAtlas::Region first = r0;
      atlas.Lookup(*pics[0], again);
      EXPECT_EQ(again.uvMin, first.uvMin);
    }
  }
  EXPECT_EQ(atlas.resets(), 0);
  EXPECT_GT(atlas.evictions(), 0);
  EXPECT_EQ(atlas.size(), 64);
  atlas.BeginFrame();
  ASSERT_TRUE(atlas.Lookup(*pics[0], again));
  EXPECT_EQ(again.uvMin, r0.uvMin);
  // One frame with more pictures than the atlas holds: lookups fail until it grows.
  atlas.BeginFrame();
  int placed = 0;
  for (int i = 0; i < 12; ++i) placed += atlas.Lookup(*pics[20 + i], again) ? 1 : 0;
  EXPECT_LT(placed, 12);
  ASSERT_TRUE(atlas.CanGrow());
  atlas.Grow();
  EXPECT_EQ(atlas.size(), 128);
  EXPECT_FALSE(atlas.CanGrow());
  for (int i = 0; i < 12; ++i) EXPECT_TRUE(atlas.Lookup(*pics[20 + i], again)) << i;
}
