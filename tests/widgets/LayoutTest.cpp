// Canvas scaling, rect layout, vertical layout and the draw list's geometry.
#include <cmath>

#include "UiFixture.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/UiDrawList.h"
#include "platform/widgets/VerticalLayout.h"

using namespace vt;

// Checks how canvas units become screen pixels, from the canvas scale through anchors, pivots and
// transforms to the corners of drawn quads. The scaler and screen tests stand alone and change
// UiScreen's static size, so they reset it when done. The others use UiFixture, where two units
// make a pixel and the screen's centre is 270, 480; the expected values are sums from there. Where
// a VerticalLayout takes part, the engine steps before positions are read, while the draw list is
// rebuilt on request.
struct ScaleCase {
  int w, h;
  float match;
  float expected;
};

// Match 0 takes the width ratio and 1 the height ratio. For 1536 x 2048 these are 1.422 and 1.067,
// and halfway gives 1.232, where a plain average would give 1.244. The canvas keeps its default
// reference size, which these numbers take as 1080 x 1920.
TEST(CanvasScalerTest, BlendsWidthAndHeightOnALogScale) {
  const ScaleCase cases[] = {
      {540, 960, 0.f, 0.5f},
      {540, 960, 1.f, 0.5f},
      {1080, 1920, 0.5f, 1.f},
      {1080, 2400, 0.f, 1.f},
      {1080, 2400, 1.f, 1.25f},
      {1536, 2048, 0.f, 1536.f / 1080.f},
      {1536, 2048, 1.f, 2048.f / 1920.f},
      // Halfway on the log scale is the geometric mean of the two ratios.
      {1536, 2048, 0.5f, std::sqrt((1536.f / 1080.f) * (2048.f / 1920.f))},
  };
  Engine engine;
  Canvas* c = engine.CreateObject("c")->AddComponent<Canvas>();
  for (const auto& k : cases) {
    UiScreen::SetSize(k.w, k.h);
    c->matchWidthOrHeight = k.match;
    EXPECT_NEAR(c->scaleFactor(), k.expected, 1e-5f) << k.w << "x" << k.h << " match " << k.match;
    EXPECT_NEAR(c->size().x * c->scaleFactor(), static_cast<float>(k.w), 1e-3f);
  }
  UiScreen::Reset();
}

TEST(UiScreenTest, ProviderWinsOverStoredSize) {
  UiScreen::Reset();
  UiScreen::SetSize(800, 600);
  UiScreen::provider = [](int& w, int& h) {
    w = 1080;
    h = 2340;
  };
  EXPECT_EQ(UiScreen::width(), 1080);
  EXPECT_EQ(UiScreen::height(), 2340);
  // Reset drops the provider as well as the stored 800 x 600. UiFixture's pixel values rest on the
  // default width of 540.
  UiScreen::Reset();
  EXPECT_EQ(UiScreen::width(), 540);
}

using RectLayoutTest = UiFixture;

TEST_F(RectLayoutTest, AnchorsPivotOffsetAndSizePlaceTheRectangle) {
  // Canvas 1080 x 1920 units on a 540 x 960 screen.
  RectLayout* r = Element("a", nullptr, {0.f, 0.f}, {200.f, 100.f});
  r->Place({1.f, 1.f}, {-20.f, -40.f}, {200.f, 100.f});  // top-right corner, pivot there too
  UiRect px;
  ASSERT_TRUE(UiSystem::ScreenBounds(r->gameObject, px));
  EXPECT_NEAR(px.max.x, (1080.f - 20.f) * 0.5f, 1e-3f);
  EXPECT_NEAR(px.max.y, (1920.f - 40.f) * 0.5f, 1e-3f);
  EXPECT_NEAR(px.width(), 100.f, 1e-3f);
  EXPECT_NEAR(px.height(), 50.f, 1e-3f);

  // Stretched child with insets inside it.
  GameObject* child = engine_->CreateObject("b", r->gameObject);
  auto* cr = child->AddComponent<RectLayout>();
  // The insets go left, bottom, right, top. In pixels they are 5, 10, 15 and 20, which leaves 435
  // to 515 across and 900 to 920 up.
  cr->Stretch(10.f, 20.f, 30.f, 40.f);
  UiRect cp;
  ASSERT_TRUE(UiSystem::ScreenBounds(child, cp));
  EXPECT_NEAR(cp.min.x, px.min.x + 5.f, 1e-3f);
  EXPECT_NEAR(cp.max.x, px.max.x - 15.f, 1e-3f);
  EXPECT_NEAR(cp.min.y, px.min.y + 10.f, 1e-3f);
  EXPECT_NEAR(cp.max.y, px.max.y - 20.f, 1e-3f);
}

TEST_F(RectLayoutTest, TransformMovesScalesAndRotatesAboutThePivot) {
  RectLayout* r = Element("a", nullptr, {100.f, 0.f}, {200.f, 100.f});
  Vec2 c = UiSystem::ScreenCenter(r->gameObject);
  EXPECT_NEAR(c.x, 270.f + 50.f, 1e-3f);
  EXPECT_NEAR(c.y, 480.f, 1e-3f);
  r->transform().localPosition.y = -200.f;  // game code moves elements through local y
  EXPECT_NEAR(UiSystem::ScreenCenter(r->gameObject).y, 380.f, 1e-3f);
  r->transform().localScale = Vec3(2.f, 2.f, 1.f);
  UiRect px;
  UiSystem::ScreenBounds(r->gameObject, px);
  EXPECT_NEAR(px.width(), 200.f, 1e-3f);
  // ScreenBounds gives the upright box around the turned shape, so 200 x 100 pixels become 100 x
  // 200.
  r->transform().SetLocalEulerAngles(Vec3(0.f, 0.f, 90.f));
  UiSystem::ScreenBounds(r->gameObject, px);
  EXPECT_NEAR(px.width(), 100.f, 1e-2f);  // turned on its side
  EXPECT_NEAR(px.height(), 200.f, 1e-2f);
}

TEST_F(RectLayoutTest, CanvasPositionCrossesDifferentAnchors) {
  RectLayout* a = Element("a", nullptr, {0.f, 0.f}, {50.f, 50.f});
  a->Place({0.f, 0.f}, {100.f, 100.f}, {50.f, 50.f});
  RectLayout* target = Element("t", nullptr, {0.f, 0.f}, {50.f, 50.f});
  target->Place({1.f, 1.f}, {-100.f, -300.f}, {50.f, 50.f});
  // The target's offset can't simply be copied, since it counts from the opposite corner: -100,
  // -300 from the top right is 980, 1620 from the bottom left. Canvas position is the space both
  // share.
  a->SetCanvasPosition(target->canvasPosition());
  Vec2 pa = a->canvasPosition(), pt = target->canvasPosition();
  EXPECT_NEAR(pa.x, pt.x, 1e-3f);
  EXPECT_NEAR(pa.y, pt.y, 1e-3f);
}

TEST_F(RectLayoutTest, VerticalLayoutStacksActiveChildrenAndFitsItsHeight) {
  RectLayout* content = Element("content", nullptr, {0.f, 0.f}, {600.f, 0.f});
  content->anchorMin = content->anchorMax = Vec2(0.5f, 1.f);
  content->pivot = Vec2(0.5f, 1.f);
  auto* v = content->gameObject->AddComponent<VerticalLayout>();
  v->spacing = 10.f;
  v->paddingTop = 5.f;
  RectLayout* rows[3];
  for (int i = 0; i < 3; ++i)
    rows[i] = Element("row" + std::to_string(i), content->gameObject, {0.f, 0.f}, {600.f, 100.f});
  Step();
  // Padding 5, three rows of 100 and two gaps of 10 make 325. Row 1 is placed by its centre, 5 +
  // 110 + 50 = 165 below the top.
  EXPECT_FLOAT_EQ(content->sizeDelta.y, 5.f + 300.f + 20.f);
  EXPECT_FLOAT_EQ(rows[1]->anchoredPosition().y, -(5.f + 110.f + 50.f));
  rows[0]->gameObject->SetActive(false);  // a hidden row closes up
  Step();
  EXPECT_FLOAT_EQ(rows[1]->anchoredPosition().y, -(5.f + 50.f));
  EXPECT_FLOAT_EQ(content->sizeDelta.y, 5.f + 200.f + 10.f);
}

TEST_F(RectLayoutTest, HalfFilledImageCoversHalfItsRectangle) {
  Image* img = ImageAt("bar", nullptr, {0.f, 0.f}, {400.f, 40.f});
  img->fillAmount = 0.5f;
  UiDrawList list;
  UiSystem::BuildDrawList(list);
  ASSERT_EQ(list.quads.size(), 1u);
  const UiQuad& q = list.quads[0];
  // The bar runs from 170 to 370 pixels. The fill cuts the texture at the same point as the
  // rectangle, so the picture isn't squeezed.
  EXPECT_NEAR(q.v[0].pos.x, 270.f - 100.f, 1e-3f);
  EXPECT_NEAR(q.v[1].pos.x, 270.f, 1e-3f);  // half of 200 px
  EXPECT_NEAR(q.v[1].uv.x, 0.5f, 1e-5f);
  img->fillOrigin = Image::FillOrigin::Right;
  img->fillAmount = 0.25f;
  UiSystem::BuildDrawList(list);
  ASSERT_EQ(list.quads.size(), 1u);
  EXPECT_NEAR(list.quads[0].v[0].pos.x, 270.f + 50.f, 1e-3f);
  img->fillAmount = 0.f;
  UiSystem::BuildDrawList(list);
  EXPECT_TRUE(list.quads.empty());
}

TEST_F(RectLayoutTest, SlicedImageKeepsItsCornersAndFillCropsAcrossSlices) {
  auto s = Sprite::Create("rounded", 32, 32);
  s->border = Vec4(8.f);
  Image* img = ImageAt("panel", nullptr, {0.f, 0.f}, {400.f, 100.f});
  img->sprite = s;
  img->type = Image::Type::Sliced;
  UiDrawList list;
  UiSystem::BuildDrawList(list);
  ASSERT_EQ(list.quads.size(), 9u);
  // Bottom-left corner slice: 8 units = 4 px on screen, texture window to the border.
  EXPECT_NEAR(list.quads[0].v[1].pos.x - list.quads[0].v[0].pos.x, 4.f, 1e-3f);
  EXPECT_NEAR(list.quads[0].v[1].uv.x, 8.f / 32.f, 1e-5f);
  // The cut falls at x 270. The left column ends at 174 and stays whole, the middle one would run
  // to 366 and is cropped, and the right one lies beyond: two columns of three slices.
  img->fillAmount = 0.5f;
  UiSystem::BuildDrawList(list);
  EXPECT_EQ(list.quads.size(),
            6u);  // the left column whole, the middle one cropped, no right column
  float maxX = 0.f;
  for (auto& q : list.quads)
    for (auto& v : q.v) maxX = std::max(maxX, v.pos.x);
  EXPECT_NEAR(maxX, 270.f, 1e-3f);
}

TEST_F(RectLayoutTest, InactiveOrTransparentGroupsDrawNothing) {
  GameObject* group = Element("group", nullptr, {0.f, 0.f}, {500.f, 500.f})->gameObject;
  auto* cg = group->AddComponent<CanvasGroup>();
  ImageAt("img", group, {0.f, 0.f}, {100.f, 100.f})->color = Color(1, 0, 0, 0.8f);
  UiDrawList list;
  cg->alpha = 0.5f;
  UiSystem::BuildDrawList(list);
  ASSERT_EQ(list.quads.size(), 1u);
  EXPECT_NEAR(list.quads[0].v[0].color.a, 0.4f, 1e-5f);  // group and image alphas multiply
  cg->alpha = 0.f;
  UiSystem::BuildDrawList(list);
  EXPECT_TRUE(list.quads.empty());
  // Back to 1, so the empty list below is due to the inactive group alone.
  cg->alpha = 1.f;
  group->SetActive(false);
  UiSystem::BuildDrawList(list);
  EXPECT_TRUE(list.quads.empty());
}
