// The song menu as drawn (off-screen EGL; skipped where no context can be made) on a phone, a
// large phone and a tablet shape: every header element and tab lies on the screen, the list
// starts below the header, an unlocked card shows its green Play button and a locked one its
// yellow gold button, and the settings panel fits the screen. With VT_MENU_SHOTS=DIR each shape
// is also written there as PNG files for a look.
#include <cstdlib>
#include <memory>

#include "menu/MenuTestScene.h"
#include "platform/device/Screen.h"
#include "platform/render/OffscreenSurface.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "render/RenderFixture.h"

using namespace menutest;

namespace {

class MenuRender : public SuiteSurface<::testing::TestWithParam<const char*>> {
 protected:
  void SetUp() override {
    if (!surface_) GTEST_SKIP() << skipReason_;
    std::string err;
    ASSERT_TRUE(vt::Screen::Configure(GetParam(), "", &err)) << err;
    vt::UiScreen::provider = [](int& w, int& h) {
      w = vt::Screen::width();
      h = vt::Screen::height();
    };
    vt::RenderSettings::Reset();
    owned_ = std::make_unique<vt::Renderer>(*surface_);
    renderer_ = owned_.get();
    ASSERT_TRUE(renderer_->Init(&err)) << err;
    renderer_->bloom = 0;  // exact colours for the pixel checks
    renderer_->msaaSamples = 0;
  }
  void TearDown() override {
    owned_.reset();
    renderer_ = nullptr;
    vt::UiScreen::Reset();
    vt::Screen::Reset();
    vt::RenderSettings::Reset();
  }
  void Shot(const std::string& name) {
    if (const char* dir = std::getenv("VT_MENU_SHOTS"))
      renderer_->Screenshot(std::string(dir) + "/menu_" + name + "_" + GetParam() + ".png");
  }
  // The element's screen rectangle (pixels, bottom-left origin).
  static vt::UiRect Bounds(vt::GameObject* obj) {
    vt::UiRect r;
    EXPECT_TRUE(vt::UiSystem::ScreenBounds(obj, r));
    return r;
  }
  static void ExpectOnScreen(vt::GameObject* obj, const char* what) {
    vt::UiRect r = Bounds(obj);
    EXPECT_GE(r.min.x, -0.5f) << what;
    EXPECT_GE(r.min.y, -0.5f) << what;
    EXPECT_LE(r.max.x, vt::Screen::width() + 0.5f) << what;
    EXPECT_LE(r.max.y, vt::Screen::height() + 0.5f) << what;
  }
  // The colour a little inside the left end of a button, away from its caption.
  vt::Color FaceColour(vt::GameObject* button) {
    vt::UiRect r = Bounds(button);
    return renderer_->PixelAt(static_cast<int>(r.min.x + (r.max.x - r.min.x) * 0.1f),
                              static_cast<int>((r.min.y + r.max.y) * 0.5f));
  }

  std::unique_ptr<vt::Renderer> owned_;  // null while a scene's engine runs it
  vt::Renderer* renderer_ = nullptr;
};

TEST_P(MenuRender, TheMenuFitsTheScreenAndShowsTheLockStates) {
  MenuScene s(12);
  s.engine.Add(std::move(owned_), vt::Slot::Renderer);
  s.Frame(2);
  Shot("list");

  for (const char* ref : {"GameMenuManager.ButtonSetting", "GameMenuManager.ButtonMenuTop(0)",
                          "GameMenuManager.ButtonMenuTop(3)", "GameMenuManager.ButtonAds_GoldMenu",
                          "DataManager.tmpMoneyGold"})
    ExpectOnScreen(s.Ref(ref), ref);
  vt::UiRect tabs = Bounds(s.Ref("GameMenuManager.ButtonMenuTop(0)"));
  vt::UiRect first = Bounds(s.Card(0)->gameObject);
  EXPECT_LT(first.max.y, tabs.min.y);  // the list starts below the tabs
  ExpectOnScreen(s.Card(0)->gameObject, "card 0");

  vt::Color play = FaceColour(s.Card(0)->ButtonPlay);
  EXPECT_GT(play.g, 0.6f);
  EXPECT_GT(play.g, play.r + 0.2f);
  vt::Color gold = FaceColour(s.Card(1)->ButtonGold);
  EXPECT_GT(gold.r, 0.8f);
  EXPECT_GT(gold.g, 0.5f);
  EXPECT_LT(gold.b, 0.5f);

  ASSERT_TRUE(s.Click("SettingManager.ShowPopup_Click"));
  s.Seconds(0.3f);
  Shot("settings");
  for (const char* ref : {"ShowPopup.Settings.Popup", "SettingManager.HidePopup_Click",
                          "SettingManager.Button_Privacy"})
    ExpectOnScreen(s.Ref(ref), ref);
  owned_ = s.engine.Remove(*renderer_);
}

INSTANTIATE_TEST_SUITE_P(Shapes, MenuRender, ::testing::Values("540x960", "1080x1920", "768x1024"),
                         [](const auto& info) {
                           std::string n = info.param;
                           for (char& c : n)
                             if (c == 'x') c = '_';
                           return "s" + n;
                         });

}  // namespace
