// The boot of the play scene, built with the real content and boot builders on a fresh install:
// the label sequence frame by frame, the stage order, the pauses, the fade and the clean-up.
#include <gtest/gtest.h>

#include <regex>

#include "ads/AdsManager.h"
#include "boot/LOADOPEN.h"
#include "content/AssetBundler.h"
#include "content/DataManager.h"
#include "platform/automation/Registry.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"
#include "scene/Builders.h"
#include "scene/LayerWiring.h"
#include "tests/content/ContentTestKit.h"

namespace {

struct BootScene {
  contentkit::Install install{4};
  vt::Engine engine;
  SceneContext ctx;

  explicit BootScene(const std::function<void(contentkit::Install&)>& prepare = {}) {
    if (prepare) prepare(install);
    vt::AutomationRegistry::Get().Clear();
    ctx.engine = &engine;
    BuildFrame(ctx);
    BuildContent(ctx);
    ctx.adsObject = engine.CreateObject("AdsManager", ctx.root);
    WireAds(*ctx.adsObject->AddComponent<AdsManager>());
    ctx.adsObject->SetActive(false);
    BuildBoot(ctx);
  }
  ~BootScene() {
    DataManager::listLevels.clear();
    vt::AutomationRegistry::Get().Clear();
  }

  vt::GameObject* Ref(const std::string& name) { return vt::AutomationRegistry::Get().Find(name); }
  std::string Label() {
    vt::GameObject* obj = Ref("LOADOPEN.txtLoading");
    return obj ? obj->GetComponent<vt::Label>()->text : "<gone>";
  }
};

// N of "Loading N%", or -1 for any other text.
int Percent(const std::string& text) {
  static const std::regex re("Loading (\\d+)%");
  std::smatch m;
  return std::regex_match(text, m, re) ? std::stoi(m[1]) : -1;
}

}  // namespace

TEST(Boot, LabelSequenceOfAFreshBoot) {
  BootScene scene;
  ASSERT_NE(LOADOPEN::instance, nullptr);
  vt::GameObject* screen = scene.Ref("LOADOPEN.cgLoadOpen");
  ASSERT_NE(screen, nullptr);

  // Label after each frame, until the boot object is gone.
  std::vector<std::string> labels;
  std::vector<float> fills;
  for (int f = 1; f <= 400 && LOADOPEN::instance; ++f) {
    scene.engine.Step(vt::Engine::kHeadlessStep);
    labels.push_back(scene.Label());
    vt::GameObject* bar = scene.Ref("LOADOPEN.BarLoadOnGame");
    fills.push_back(bar ? bar->GetComponent<vt::Image>()->fillAmount : -1.f);
  }
  ASSERT_EQ(LOADOPEN::instance, nullptr) << "the boot never ended";
  ASSERT_FALSE(labels.empty());

  // Written once before the bar has moved.
  EXPECT_EQ(labels.front(), "Loading 0%");
  // Percentages never go back, "Loading 100%" never shows, and the last one below 100 changes
  // straight to "Loading Complete!".
  int last = -1;
  size_t complete = labels.size();
  for (size_t i = 0; i < labels.size(); ++i) {
    if (labels[i] == "Loading Complete!") {
      complete = i;
      break;
    }
    int n = Percent(labels[i]);
    ASSERT_GE(n, 0) << i << ": " << labels[i];
    EXPECT_NE(n, 100);
    EXPECT_GE(n, last);
    last = n;
  }
  ASSERT_LT(complete, labels.size());
  EXPECT_EQ(complete, 120u);  // frame 121: the frame after the bar reached 1
  EXPECT_EQ(labels[complete - 1], "Loading 99%");
  for (size_t i = complete; i + 1 < labels.size(); ++i) EXPECT_EQ(labels[i], "Loading Complete!");
  EXPECT_EQ(labels.back(), "<gone>");

  // Frame by frame (1/60 s each): the bar reaches half in frame 30, and in that frame's check the
  // label is not written, so it keeps 48 through the stages (which pass at once here) and the
  // 0.5 s pause: "Loading 50%" never shows while the bar stands at half.
  EXPECT_LT(fills[28], 0.5f);
  EXPECT_FLOAT_EQ(fills[29], 0.5f);  // frame 30
  for (int f = 29; f < 60; ++f) {
    EXPECT_EQ(labels[f], "Loading 48%") << "frame " << f + 1;
    EXPECT_FLOAT_EQ(fills[f], 0.5f) << "frame " << f + 1;
  }
  for (int f = 0; f < 29; ++f) EXPECT_LT(Percent(labels[f]), 50) << "frame " << f + 1;
  // The second fill starts from half: its first writes (before and after its first tween step)
  // truncate to 50, then it climbs.
  EXPECT_EQ(labels[60], "Loading 50%");  // frame 61, the pause over
  EXPECT_EQ(labels[61], "Loading 50%");
  EXPECT_EQ(labels[62], "Loading 51%");

  // The screen fades for 0.5 s after "Loading Complete!", then the boot object and its screen go.
  EXPECT_EQ(labels.size(), complete + 30);
  EXPECT_EQ(scene.engine.FindByPath("GamePlay/LoadOpenCanvas"), nullptr);
  EXPECT_EQ(scene.engine.FindByPath("GamePlay/LOADOPEN"), nullptr);
  EXPECT_EQ(scene.Ref("LOADOPEN.txtLoading"), nullptr);
  EXPECT_EQ(scene.Ref("LOADOPEN"), nullptr);
}

TEST(Boot, StagesRunInOrderAndLeaveTheirResults) {
  BootScene scene;
  DataManager* data = DataManager::instance;
  AssetBundler* ab = AssetBundler::instance;
  ASSERT_TRUE(data && ab);
  // The first-open reset ran when the scene was built, before any frame.
  EXPECT_EQ(scene.install.prefs->GetInt("KEY_OPENGAME"), 1);
  EXPECT_EQ(data->GetLevel(0), 1);
  EXPECT_TRUE(DataManager::listLevels.empty());
  EXPECT_FALSE(scene.ctx.adsObject->activeSelf());

  contentkit::Frames(scene.engine, 29);
  EXPECT_TRUE(DataManager::listLevels.empty());  // the bar is not at half yet
  contentkit::Frames(scene.engine, 2);
  // All stages in one frame: ADS shown, catalog read from the assets, menu music chosen.
  EXPECT_TRUE(scene.ctx.adsObject->activeSelf());
  EXPECT_EQ(DataManager::listLevels.size(), 4u);
  EXPECT_EQ(DataManager::listLevels[2].nameLevel, "Song 2");
  EXPECT_TRUE(data->isLoadDone);
  EXPECT_TRUE(ab->isLoadDone);
  EXPECT_EQ(ab->clipMusic, ab->Song_1);  // fresh install: level 0's song

  // The screen is opaque until the fade, which starts with "Loading Complete!".
  vt::CanvasGroup* group = scene.Ref("LOADOPEN.cgLoadOpen")->GetComponent<vt::CanvasGroup>();
  contentkit::Frames(scene.engine, 89);  // frame 120
  EXPECT_EQ(group->alpha, 1.f);
  contentkit::Frames(scene.engine, 1);
  EXPECT_EQ(scene.Label(), "Loading Complete!");
  EXPECT_LT(group->alpha, 1.f);
  contentkit::Frames(scene.engine, 40);
  EXPECT_EQ(LOADOPEN::instance, nullptr);
  EXPECT_EQ(DataManager::listLevels.size(), 4u);  // read once
}

TEST(Boot, CarIconRidesFromItsStartToTheMirrorOfIt) {
  BootScene scene;
  vt::GameObject* car = scene.Ref("LOADOPEN.CarLoad");
  ASSERT_NE(car, nullptr);
  const float start = car->transform.localPosition.x;
  ASSERT_LT(start, 0.f);
  contentkit::Frames(scene.engine, 30);
  EXPECT_FLOAT_EQ(car->transform.localPosition.x, 0.f);
  contentkit::Frames(scene.engine, 90);
  EXPECT_FLOAT_EQ(car->transform.localPosition.x, -start);
}

TEST(Boot, BrokenCatalogStillFinishesTheBootWithAnEmptyList) {
  using Prepare = std::function<void(contentkit::Install&)>;
  const std::pair<const char*, Prepare> cases[] = {
      {"not JSON",
       [](contentkit::Install& i) { i.WriteAsset("catalog.json", "{ this is not json"); }},
      {"no Level array",
       [](contentkit::Install& i) { i.WriteAsset("catalog.json", "{\"Songs\":[]}"); }},
      {"missing file",
       [](contentkit::Install& i) { std::filesystem::remove(i.assetsDir / "catalog.json"); }},
  };
  for (const auto& [what, prepare] : cases) {
    BootScene scene(prepare);
    ASSERT_TRUE(contentkit::PumpUntil(
        scene.engine, [] { return LOADOPEN::instance == nullptr; }, 400, 0))
        << what;
    EXPECT_TRUE(DataManager::listLevels.empty()) << what;
    EXPECT_TRUE(contentkit::LogHas(vt::Log::Drain(), "catalog")) << what;
  }
}

TEST(Boot, PercentTextTruncatesWithoutABlankBeforeTheSign) {
  struct Case {
    float fill;
    const char* text;
  } cases[] = {{0.f, "Loading 0%"},    {0.374f, "Loading 37%"}, {0.499f, "Loading 49%"},
               {0.5f, "Loading 50%"},  {0.999f, "Loading 99%"}, {1.f, "Loading 100%"},
               {0.0099f, "Loading 0%"}};
  for (const Case& c : cases) EXPECT_EQ(LOADOPEN::PercentText(c.fill), c.text) << c.fill;
}
