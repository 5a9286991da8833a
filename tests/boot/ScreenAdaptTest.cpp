// Tablet scaling, the notch shift and the store links.
#include <gtest/gtest.h>

#include "boot/GameManager.h"
#include "boot/UiTablet.h"
#include "boot/UiTaiTho.h"
#include "platform/device/AddressOpener.h"
#include "platform/device/Screen.h"
#include "platform/engine/Engine.h"
#include "platform/services/Services.h"
#include "platform/widgets/Canvas.h"

namespace {

// Checks how UI objects adapt to the configured screen and which addresses the link buttons open.
// The screen, the opened addresses and the tablet flag are static state that outlives a test's
// engine, so they are reset both before and after each test. A test configures the screen first
// and creates its objects afterwards. The tablet adapter is checked without stepping a frame,
// while the notch shift is checked after engine steps.
class ScreenAdaptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vt::Screen::Reset();
    vt::AddressOpener::Reset();
    UiTablet::isTablet = false;
  }
  void TearDown() override {
    vt::Screen::Reset();
    vt::AddressOpener::Reset();
    UiTablet::isTablet = false;
  }
  // A failed assertion here leaves only this helper, so the calling test carries on with whatever
  // screen is set.
  void SetScreen(const std::string& size, const std::string& safe = "") {
    std::string error;
    ASSERT_TRUE(vt::Screen::Configure(size, safe, &error)) << error;
  }
  // A canvas as a builder makes it: scaler first, with the scene's weight, then the adapter.
  vt::Canvas* MakeCanvas() {
    // The weight must be set before the adapter is added: the tests read it back without a step,
    // so the adapter has to act during AddComponent.
    vt::GameObject* obj = engine.CreateObject("Canvas");
    auto* canvas = obj->AddComponent<vt::Canvas>();
    canvas->matchWidthOrHeight = 0.3f;
    obj->AddComponent<UiTablet>();
    return canvas;
  }
  vt::Engine engine;
};

}  // namespace

TEST_F(ScreenAdaptTest, TallerThanSixteenTenIsAPhone) {
  // The limit itself counts as tablet: 1600/1000 is 1.6 and passes, 1601/1000 is 1.601 and does
  // not.
  struct Case {
    const char* size;  // width x height
    bool tablet;
  } cases[] = {{"1000x1600", true},  {"768x1024", true},   {"1200x1920", true},
               {"1080x1920", false}, {"1080x2400", false}, {"1000x1601", false}};
  for (const Case& c : cases) {
    // The flag is never cleared by a phone screen, so without this the 1080x1920 case would still
    // read true from the tablet before it.
    UiTablet::isTablet = false;
    SetScreen(c.size);
    vt::Canvas* canvas = MakeCanvas();
    EXPECT_EQ(UiTablet::isTablet, c.tablet) << c.size;
    EXPECT_FLOAT_EQ(canvas->matchWidthOrHeight, c.tablet ? 1.f : 0.3f) << c.size;
  }
}

TEST_F(ScreenAdaptTest, TabletFlagStaysForTheProcess) {
  SetScreen("768x1024");
  MakeCanvas();
  SetScreen("1080x1920");
  // The weight follows the current screen, not the flag: this canvas keeps 0.3 although the flag
  // is still true.
  vt::Canvas* phone = MakeCanvas();
  EXPECT_TRUE(UiTablet::isTablet);
  EXPECT_FLOAT_EQ(phone->matchWidthOrHeight, 0.3f);
}

TEST_F(ScreenAdaptTest, NotchShiftsTheElementDownOnceWheneverTheSafeAreaDiffers) {
  struct Case {
    const char* safe;  // x,y,w,h; "" = whole screen
    // The shift is a fixed 50, not the size of the inset: an inset of 80 or 60 moves y from 200 to
    // 150 alike.
    float shift;
  } cases[] = {{"", 0.f},
               {"0,0,1080,1920", 0.f},
               {"0,80,1080,1840", -50.f},   // notch at the top
               {"0,0,1080,1860", -50.f},    // only the bottom edge differs
               {"40,0,1000,1920", -50.f}};  // a side cut-out
  for (const Case& c : cases) {
    SetScreen("1080x1920", c.safe);
    vt::GameObject* obj = engine.CreateObject("Title");
    obj->AddComponent<UiTaiTho>();
    obj->transform.localPosition = vt::Vec3(12.f, 200.f, 3.f);  // placed by the builder afterwards
    engine.Step(vt::Engine::kHeadlessStep);
    EXPECT_FLOAT_EQ(obj->transform.localPosition.y, 200.f + c.shift) << c.safe;
    EXPECT_FLOAT_EQ(obj->transform.localPosition.x, 12.f);
    EXPECT_FLOAT_EQ(obj->transform.localPosition.z, 3.f);
    // Shown again later: no second shift.
    obj->SetActive(false);
    engine.Step(vt::Engine::kHeadlessStep);
    obj->SetActive(true);
    engine.Step(vt::Engine::kHeadlessStep);
    EXPECT_FLOAT_EQ(obj->transform.localPosition.y, 200.f + c.shift) << c.safe;
  }
}

// While the object is inactive, a step leaves y at 100; the first step after activation takes it
// to 50.
TEST_F(ScreenAdaptTest, NotchShiftWaitsForTheFirstActivation) {
  SetScreen("1080x1920", "0,80,1080,1840");
  vt::GameObject* obj = engine.CreateObject("Hidden");
  obj->SetActive(false);
  obj->AddComponent<UiTaiTho>();
  obj->transform.localPosition.y = 100.f;
  engine.Step(vt::Engine::kHeadlessStep);
  EXPECT_FLOAT_EQ(obj->transform.localPosition.y, 100.f);
  obj->SetActive(true);
  engine.Step(vt::Engine::kHeadlessStep);
  EXPECT_FLOAT_EQ(obj->transform.localPosition.y, 50.f);
}

TEST_F(ScreenAdaptTest, StoreAndPolicyLinksOpenTheirAddresses) {
  GameManager* gm = engine.CreateObject("GameManager")->AddComponent<GameManager>();
  EXPECT_EQ(GameManager::instance, gm);
  gm->RateClick();
  gm->PolicyClick();
  // Stops the test before the indexing below could read past the end of a shorter list.
  ASSERT_EQ(vt::AddressOpener::opened().size(), 2u);
  EXPECT_EQ(vt::AddressOpener::opened()[0], "market://details?id=com.zandrel.velotunnel");
  // The settings panel builds the same address from the same fields.
  EXPECT_EQ(vt::AddressOpener::opened()[0], gm->Pack + gm->idRate);
  EXPECT_EQ(vt::AddressOpener::opened()[1], vt::Services::policyUrl);
}
