// Pixel checks of the renderer: projection, camera conversions, interface drawing, screenshots.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "RenderFixture.h"
#include "art/SpriteFactory.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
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
