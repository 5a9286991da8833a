// The ads area as the play scene builds it: the failure panels above the game with working close
// buttons under their automation names, the manager's object waiting for the boot, and the
// promotion offered after the boot and shown from a loopback promotion server.
#include <gtest/gtest.h>
#include <stb_image_write.h>  // implemented in AdsSystemTest.cpp

#include <chrono>
#include <memory>
#include <thread>

#include "ads/AdsManager.h"
#include "ads/AdsSystem.h"
#include "net/LoopbackHttpServer.h"
#include "platform/automation/Registry.h"
#include "platform/device/AddressOpener.h"
#include "platform/device/Log.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/net/HttpClient.h"
#include "platform/services/Services.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/UiSystem.h"
#include "scene/Builders.h"

using namespace vt;

namespace {

// Builds the ads area of the play scene and operates it through its buttons, finding objects by
// their automation names. Build is separate from SetUp, so a test can first put its services in
// place. The services, the registry and the interface keep process-wide state, which is reset
// before each test.
class AdsSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Services::Reset();
    AddressOpener::Reset();
    Input::Reset();
    UiSystem::Reset();
    AutomationRegistry::Get().Clear();
    engine = std::make_unique<Engine>();
    engine->Add(std::make_unique<vt::Input>(), vt::Slot::Input);
    engine->Add(std::make_unique<vt::UiSystem>(), vt::Slot::Interface);
  }
  void Build() {
    ctx.engine = engine.get();
    BuildFrame(ctx);
    BuildAds(ctx);
  }
  // The engine goes first, so the scene's objects are gone before the names and services they use
  // are cleared.
  void TearDown() override {
    engine.reset();
    AutomationRegistry::Get().Clear();
    Services::Reset();
    Log::SetEcho(true);
  }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) engine->Step(Engine::kHeadlessStep);
  }
  GameObject* Ref(const char* name) { return AutomationRegistry::Get().Find(name); }
  // An unknown name or an object without a button counts as not clickable, so an assert on this
  // also guards the pointer used for Click() next.
  bool Clickable(const char* name) {
    GameObject* o = Ref(name);
    Button* b = o ? UiSystem::ButtonOf(o) : nullptr;
    return b && UiSystem::IsClickable(*b);
  }

  std::unique_ptr<Engine> engine;
  SceneContext ctx;
};

}  // namespace

TEST_F(AdsSceneTest, FailurePanelsAreWiredAndCloseThroughTheirButtons) {
  Build();
  AdsManager* ads = AdsManager::instance;
  ASSERT_NE(ads, nullptr);
  EXPECT_FALSE(Ref("AdsManager")->activeSelf()) << "the boot activates the ad manager";
  ASSERT_NE(ads->ConnectFail_Menu, nullptr);
  EXPECT_EQ(Ref("AdsManager.ConnectFail_Menu"), ads->ConnectFail_Menu);
  EXPECT_EQ(Ref("AdsManager.ConnectFail_EG"), ads->ConnectFail_EG);
  EXPECT_FALSE(ads->ConnectFail_Menu->activeSelf());
  EXPECT_FALSE(ads->ConnectFail_EG->activeSelf());

  ads->ShowAd_GoldMenu();  // no ad network here: the notice at once
  Step();
  EXPECT_TRUE(ads->ConnectFail_Menu->activeInHierarchy());
  ASSERT_TRUE(Clickable("AdsManager.ButtonX_FailMenu"));
  UiSystem::ButtonOf(Ref("AdsManager.ButtonX_FailMenu"))->Click();
  EXPECT_FALSE(ads->ConnectFail_Menu->activeSelf());

  // Opened by hand, since nothing this test requests leads to it.
  ads->ConnectFail_EG->SetActive(true);
  Step();
  ASSERT_TRUE(Clickable("AdsManager.ButtonX_FailEG"));
  UiSystem::ButtonOf(Ref("AdsManager.ButtonX_FailEG"))->Click();
  EXPECT_FALSE(ads->ConnectFail_EG->activeSelf());
}

TEST_F(AdsSceneTest, PromotionIsOfferedAfterTheBootAndLinksToTheStore) {
  LoopbackHttpServer server;
  TestResponse logo;
  const unsigned char pixel[4] = {40, 200, 90, 255};
  stbi_write_png_to_func(
      [](void* out, void* data, int size) {
        static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
      },
      &logo.body, 1, 1, 4, pixel, 4);
  server.Route("/android/ad_logo.png", logo);
  TestResponse text;
  // The text is a caption, an underscore and a package id: here "Tiny Garden" and
  // com.example.tinygarden, the part that goes into the market address checked below.
  text.body = "Tiny Garden_com.example.tinygarden";
  server.Route("/android/ad_content.txt", text);
  HttpClient http;
  Services::http = &http;
  // Set before Build, so the address is there when the promotion object is created.
  Services::promoUrl = server.Url("/");
  Build();
  AdsSystem* promo = AdsSystem::instance;
  ASSERT_NE(promo, nullptr);
  GameObject* panel = Ref("AdsSystem.PanelActive");
  ASSERT_EQ(panel, promo->PanelActive);
  ctx.GAMEPLAY->SetActive(true);  // a run is on: no promotion over it
  ctx.MENUGAME->SetActive(false);
  // 120 frames are two seconds, longer than the one-second wait on the menu; zero hits therefore
  // come from the running game and not from the delay.
  Step(120);
  EXPECT_EQ(server.Hits("/android/ad_logo.png"), 0);
  ctx.GAMEPLAY->SetActive(false);
  ctx.MENUGAME->SetActive(true);
  // 30 frames are half a second, so the menu wait is not yet over.
  Step(30);
  EXPECT_EQ(server.Hits("/android/ad_logo.png"), 0) << "not before a second on the menu";
  // The server answers on its own threads in real time, while headless frames take almost none.
  // The 1 ms sleep gives it time to answer, and the limit of 3000 frames ends the wait if the
  // panel does not open.
  for (int i = 0; i < 3000 && !panel->activeSelf(); ++i) {
    Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(panel->activeInHierarchy());
  Step();
  ASSERT_TRUE(Clickable("AdsSystem.ButtonInstall"));
  UiSystem::ButtonOf(Ref("AdsSystem.ButtonInstall"))->Click();
  ASSERT_FALSE(AddressOpener::opened().empty());
  EXPECT_EQ(AddressOpener::opened().back(), "market://details?id=com.example.tinygarden");
  ASSERT_TRUE(Clickable("AdsSystem.ButtonX"));
  UiSystem::ButtonOf(Ref("AdsSystem.ButtonX"))->Click();
  EXPECT_FALSE(panel->activeSelf());
}
