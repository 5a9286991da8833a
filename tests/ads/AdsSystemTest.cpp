// AdsSystem against a promotion server on loopback: the panel with logo, caption and store
// address; the frame budget; every failure leaving the panel hidden; the checked store id; and
// a closed promotion staying closed.
#include "ads/AdsSystem.h"
#include "net/LoopbackHttpServer.h"
#include "platform/device/AddressOpener.h"
#include "platform/device/Log.h"
#include "platform/engine/Engine.h"
#include "platform/net/HttpClient.h"
#include "platform/services/Services.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

using namespace vt;

namespace {

// A small PNG: 4 x 3 pixels, red in the first one.
std::string TestPng() {
  unsigned char px[4 * 3 * 4] = {};
  for (int i = 0; i < 12; ++i) px[i * 4 + 3] = 255;
  px[0] = 255;
  std::string out;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), size);
      },
      &out, 4, 3, 4, px, 16);
  return out;
}

// Plain pictures of any size in other encodings, written by the same library.
std::string Written(const char* format, int w, int h) {
  std::vector<unsigned char> px(static_cast<std::size_t>(w) * h * 4, 200);
  std::string out;
  auto sink = [](void* ctx, void* data, int size) {
    static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), size);
  };
  if (std::string(format) == "png") stbi_write_png_to_func(sink, &out, w, h, 4, px.data(), w * 4);
  if (std::string(format) == "bmp") stbi_write_bmp_to_func(sink, &out, w, h, 4, px.data());
  if (std::string(format) == "jpg") stbi_write_jpg_to_func(sink, &out, w, h, 4, px.data(), 80);
  return out;
}

// A 16-bit binary PNM of 79 bytes (the kind that once overflowed the decoder's buffer).
std::string SixteenBitPnm() {
  std::string s = "P6\n3 3\n65535\n";
  s.resize(79, '\x7f');
  return s;
}

class AdsSystemTest : public ::testing::Test {
 public:  // the case table's set-up steps reach in
  void SetUp() override {
    Log::SetEcho(false);
    Log::Drain();
    AddressOpener::Reset();
    Services::Reset();
    engine = std::make_unique<Engine>();
    http = std::make_unique<HttpClient>();
    Services::http = http.get();
    Services::promoUrl = server.Url("/promo/");
    GameObject* obj = engine->CreateObject("AdsSystem");
    promo = obj->AddComponent<AdsSystem>();
    panel = engine->CreateObject("PanelActive", obj);
    panel->SetActive(false);
    promo->PanelActive = panel;
    promo->adLogo = engine->CreateObject("adLogo", panel)->AddComponent<Image>();
    promo->adName = engine->CreateObject("adName", panel)->AddComponent<Label>();
  }
  void TearDown() override {
    engine.reset();
    http.reset();
    Services::Reset();
    Log::SetEcho(true);
  }

  void Serve(TestResponse logo, TestResponse content) {
    server.Route("/promo/android/ad_logo.png", std::move(logo));
    server.Route("/promo/android/ad_content.txt", std::move(content));
  }
  static TestResponse Ok(std::string body) {
    TestResponse r;
    r.body = std::move(body);
    return r;
  }
  static TestResponse Status(int code) {
    TestResponse r;
    r.status = code;
    r.body = "no";
    return r;
  }
  // Frames until the download routine has ended (the server answers on its own threads).
  void RunDownload() {
    for (int i = 0; i < 4000 && promo->IsRunning("DownloadAds"); ++i) {
      engine->Step(Engine::kHeadlessStep);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(promo->IsRunning("DownloadAds"));
  }
  int LogoHits() { return server.Hits("/promo/android/ad_logo.png"); }
  int ContentHits() { return server.Hits("/promo/android/ad_content.txt"); }

  LoopbackHttpServer server;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<HttpClient> http;
  AdsSystem* promo = nullptr;
  GameObject* panel = nullptr;
};

}  // namespace

TEST_F(AdsSystemTest, ShowsThePromotionAndOpensOnlyTheStoreId) {
  Serve(Ok(TestPng()), Ok("Neon <b>Drift</b> Racer_com.example.neondrift_more_and more"));
  EXPECT_EQ(promo->urlAds, server.Url("/promo/android/"));
  promo->CheckADS();
  RunDownload();
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_TRUE(promo->isAdsDone);
  EXPECT_TRUE(AdsSystem::isLoadDone);
  EXPECT_EQ(promo->adName->text, "Neon <b>Drift</b> Racer");
  ASSERT_TRUE(promo->adLogo->sprite);
  EXPECT_EQ(promo->adLogo->sprite->width, 4);
  EXPECT_EQ(promo->adLogo->sprite->height, 3);
  EXPECT_EQ(promo->adLogo->sprite->pixels[0], 255);
  EXPECT_EQ(promo->urlPackAge, "market://details?id=com.example.neondrift");

  promo->ButtonInstall();
  ASSERT_FALSE(AddressOpener::opened().empty());
  EXPECT_EQ(AddressOpener::opened().back(), "market://details?id=com.example.neondrift");

  // Closed: the promotion stays loaded, and asking again neither downloads nor shows it.
  Log::Drain();
  promo->ButtonX();
  EXPECT_FALSE(panel->activeSelf());
  std::vector<std::string> lines = Log::Drain();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "AdsSystem"), lines.end());
  AdsSystem::isLoadDone = false;
  promo->CheckADS();
  EXPECT_TRUE(AdsSystem::isLoadDone);
  EXPECT_FALSE(promo->IsRunning("DownloadAds"));
  for (int i = 0; i < 30; ++i) engine->Step(Engine::kHeadlessStep);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(LogoHits(), 1);
  EXPECT_EQ(ContentHits(), 1);
  EXPECT_EQ(promo->urlPackAge, "market://details?id=com.example.neondrift");
}

TEST_F(AdsSystemTest, TrailingLineBreakOfTheTextIsNotPartOfTheStoreId) {
  Serve(Ok(TestPng()), Ok("Sky Puzzle_com.example.skypuzzle\r\n"));
  promo->CheckADS();
  RunDownload();
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(promo->urlPackAge, "market://details?id=com.example.skypuzzle");
}

// A caption longer than the panel takes is cut, and never through a character: 255 letters and
// then a two-byte one lose that character whole.
TEST_F(AdsSystemTest, ALongCaptionIsCutBetweenCharacters) {
  const std::string letters(AdsSystem::kMaxCaptionBytes - 1, 'a');
  Serve(Ok(TestPng()), Ok(letters + "\xc3\xa9\xc3\xa9 more_com.example.long"));
  promo->CheckADS();
  RunDownload();
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(promo->adName->text, letters);
}

// Every broken or missing answer: no panel, the gate set, and the next CheckADS tries again.
TEST_F(AdsSystemTest, FailuresShowNothingAndAllowALaterAttempt) {
  struct Case {
    const char* name;
    std::function<void(AdsSystemTest&)> setup;
    int contentHits;  // the text is asked for only after the logo arrived
  };
  const Case cases[] = {
      {"logo 404", [](AdsSystemTest& t) { t.Serve(Status(404), Ok("A_com.example.a")); }, 0},
      {"text 500", [](AdsSystemTest& t) { t.Serve(Ok(TestPng()), Status(500)); }, 1},
      {"logo is not a picture",
       [](AdsSystemTest& t) { t.Serve(Ok("GIF? no, text"), Ok("A_com.example.a")); }, 1},
      {"logo is a BMP",
       [](AdsSystemTest& t) { t.Serve(Ok(Written("bmp", 8, 8)), Ok("A_com.example.a")); }, 1},
      {"logo is a JPEG",
       [](AdsSystemTest& t) { t.Serve(Ok(Written("jpg", 8, 8)), Ok("A_com.example.a")); }, 1},
      {"logo is a 16-bit PNM",
       [](AdsSystemTest& t) { t.Serve(Ok(SixteenBitPnm()), Ok("A_com.example.a")); }, 1},
      {"logo PNG wider than the cap",
       [](AdsSystemTest& t) { t.Serve(Ok(Written("png", 1025, 4)), Ok("A_com.example.a")); }, 1},
      {"logo PNG taller than the cap",
       [](AdsSystemTest& t) { t.Serve(Ok(Written("png", 2, 2048)), Ok("A_com.example.a")); }, 1},
      {"logo PNG with a header claiming 8192x8192",
       [](AdsSystemTest& t) {
         std::string png = TestPng();
         png[16] = png[20] = 0;
         png[17] = png[21] = 0;
         png[18] = png[22] = 0x20;
         png[19] = png[23] = 0;
         t.Serve(Ok(png), Ok("A_com.example.a"));
       },
       1},
      {"logo over the byte cap",
       [](AdsSystemTest& t) {
         std::string big = TestPng();
         big.resize(AdsSystem::kMaxLogoBytes + 1, '\0');
         t.Serve(Ok(big), Ok("A_com.example.a"));
       },
       0},
      {"no underscore", [](AdsSystemTest& t) { t.Serve(Ok(TestPng()), Ok("Just a caption")); }, 1},
      {"id reaching outside the store address",
       [](AdsSystemTest& t) { t.Serve(Ok(TestPng()), Ok("A_com.x&url=file:///etc/passwd")); }, 1},
      {"id with a space", [](AdsSystemTest& t) { t.Serve(Ok(TestPng()), Ok("A_com.example a")); },
       1},
      {"id of one part", [](AdsSystemTest& t) { t.Serve(Ok(TestPng()), Ok("A_example")); }, 1},
      {"connection refused",
       [](AdsSystemTest& t) {
         t.promo->urlAds =
             "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::UnusedPort()) + "/android/";
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const int contentBefore = ContentHits();
    c.setup(*this);
    promo->CheckADS();
    RunDownload();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(promo->isAdsDone);
    EXPECT_TRUE(AdsSystem::isLoadDone);
    EXPECT_EQ(promo->urlPackAge, "market://details?id=");
    EXPECT_EQ(ContentHits() - contentBefore, c.contentHits);
    // Every failure says why in the log.
    std::vector<std::string> lines = Log::Drain();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("AdsSystem: ", 0) == 0; }));
    promo->ButtonInstall();  // not reachable in the scene; even so it opens nothing
    EXPECT_TRUE(AddressOpener::opened().empty());
  }

  // After a failure the next CheckADS starts again from the logo.
  TearDown();
  SetUp();
  Serve(Status(404), Ok("A_com.example.a"));
  const int logoBefore = LogoHits();
  promo->CheckADS();
  RunDownload();
  Serve(Ok(TestPng()), Ok("Again_com.example.again"));
  promo->CheckADS();
  RunDownload();
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(LogoHits() - logoBefore, 2);
  EXPECT_EQ(promo->urlPackAge, "market://details?id=com.example.again");
}

// The largest logo allowed still shows, in full.
TEST_F(AdsSystemTest, ALogoAtTheSizeCapIsShown) {
  Serve(Ok(Written("png", AdsSystem::kMaxLogoSide, AdsSystem::kMaxLogoSide)),
        Ok("Big_com.example.big"));
  promo->CheckADS();
  RunDownload();
  EXPECT_TRUE(panel->activeSelf());
  ASSERT_TRUE(promo->adLogo->sprite);
  EXPECT_EQ(promo->adLogo->sprite->width, AdsSystem::kMaxLogoSide);
  EXPECT_EQ(promo->adLogo->sprite->height, AdsSystem::kMaxLogoSide);
}

TEST_F(AdsSystemTest, NoPromotionServerMeansNoDownload) {
  Services::promoUrl.clear();
  promo->urlAds.clear();
  promo->CheckADS();
  EXPECT_TRUE(AdsSystem::isLoadDone);
  EXPECT_FALSE(promo->IsRunning("DownloadAds"));
  EXPECT_FALSE(panel->activeSelf());
}

// isLoadDone comes on the twelfth waiting step while the logo is held back; the download goes
// on and still shows the panel; a later attempt finds the budget spent.
TEST_F(AdsSystemTest, FrameBudgetSetsTheGateWithoutStoppingTheDownload) {
  TestResponse held = Ok(TestPng());
  held.holdAfter = 0;
  Serve(held, Ok("Late_com.example.late"));
  promo->CheckADS();  // waiting step 1 happens in this call
  EXPECT_FALSE(AdsSystem::isLoadDone);
  for (int step = 2; step <= 11; ++step) {
    engine->Step(Engine::kHeadlessStep);
    ASSERT_FALSE(AdsSystem::isLoadDone) << "waiting step " << step;
  }
  engine->Step(Engine::kHeadlessStep);
  EXPECT_TRUE(AdsSystem::isLoadDone);
  EXPECT_EQ(promo->counter, 11);
  EXPECT_FALSE(panel->activeSelf());
  server.Release();
  RunDownload();
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(promo->urlPackAge, "market://details?id=com.example.late");
}

TEST_F(AdsSystemTest, PackageIdCheck) {
  struct Case {
    const char* id;
    bool ok;
  };
  const Case cases[] = {{"com.example.app", true},
                        {"a.b", true},
                        {"com.Ex4mple.a_b", true},
                        {"", false},
                        {"app", false},
                        {"com..app", false},
                        {".com.app", false},
                        {"com.app.", false},
                        {"com.1app", false},
                        {"com.app/../x", false},
                        {"com.app\n", false},
                        {"com.app?x=1", false}};
  for (const Case& c : cases) EXPECT_EQ(AdsSystem::IsValidPackageId(c.id), c.ok) << c.id;
  EXPECT_FALSE(AdsSystem::IsValidPackageId(std::string(300, 'a') + ".b"));
}
