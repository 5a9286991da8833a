// A small play scene for the result screens: the frame, audio, loader and results areas as the
// game builds them, with the real DataManager (in-memory store) and its two gold labels, the
// real GamePlayManager, and optionally the real AdsManager on the simulated ad network. Frames
// are the headless 1/60 s; the pointer goes through Input and UiSystem as in the app, so a click
// reaches a button only when a player could press it. The engine is made by the fixture (a plain
// one, or a render fixture's).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "art/SpriteFactory.h"
#include "boot/Loader.h"
#include "content/DataManager.h"
#include "platform/adsdk/SimulatedAdNetwork.h"
#include "platform/automation/Registry.h"
#include "platform/device/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/services/Services.h"
#include "platform/sound/Audio.h"
#include "platform/sound/SilentAudioBackend.h"
#include "platform/storage/MemoryKeyValueStore.h"
#include "platform/tween/Tweens.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/RectLayout.h"
#include "platform/widgets/UiSystem.h"
#include "run/GamePlayManager.h"
#include "scene/Builders.h"
#include "scene/LayerWiring.h"
#include "ui/GoldReward.h"
#include "ui/InfoLevel.h"
#include "ui/SceneContinues.h"
#include "ui/SceneEndGame.h"
#include "ui/SceneFinish.h"

namespace resultstest {

using namespace vt;

// A coin, the balance and its holder, as the content builder makes the two gold labels.
inline Label* GoldLabel(Engine& e, GameObject* parent, const char* holderName) {
  GameObject* holder = e.CreateObject(holderName, parent);
  holder->AddComponent<RectLayout>()->Place(Vec2(1.f, 1.f), Vec2(-40.f, -60.f), Vec2(300.f, 80.f));
  GameObject* coin = e.CreateObject("Coin", holder);
  coin->AddComponent<RectLayout>()->Place(Vec2(0.f, 0.5f), Vec2(0.f), Vec2(70.f, 70.f));
  coin->AddComponent<Image>(SpriteFactory::Coin());
  GameObject* text = e.CreateObject("Text", holder);
  text->AddComponent<RectLayout>()->Stretch(85.f, 0.f, 0.f, 0.f);
  return text->AddComponent<Label>("0", 52.f);
}

class MiniResultsScene {
 public:
  // Builds the scene on `e` (which must outlive nothing here: call Release after the engine is
  // gone) and steps its first frame. With `withAds` the ad manager runs on a simulated network
  // and the boot's ad stage is played until every format has loaded.
  void Build(Engine& e, bool withAds = false,
             SimulatedAdNetwork::Fill fill = SimulatedAdNetwork::Fill::Fill) {
    Log::SetEcho(false);
    Time::Reset();
    Input::Reset();
    UiSystem::Reset();
    Audio::SetBackend(SilentAudioBackend::Create());
    AutomationRegistry::Get().Clear();
    Services::prefs = &store;
    DataManager::listLevels = {
        InfoDataLevel(0, "Neon Drive", "The Demo Band", 30.f, 0, 1.f),
        InfoDataLevel(1, "Tunnel Vision", "Far Signal", 30.f, 1, 1.f),
        InfoDataLevel(2, "Night Rider", "Chromatic", 30.f, 2, 1.f),
        InfoDataLevel(3, "Glass Hearts", "Prism Kids", 30.f, 0, 1.f),
    };
    engine = &e;
    if (!ownsInput) {
      engine->Add(std::make_unique<vt::Input>(), vt::Slot::Input);
      engine->Add(std::make_unique<vt::UiSystem>(), vt::Slot::Interface);
    }

    ctx.engine = engine;
    BuildFrame(ctx);
    BuildAudio(ctx);
    GameObject* dataObj = engine->CreateObject("DataManager", ctx.root);
    data = dataObj->AddComponent<DataManager>();
    WireDataManager(*data);
    data->tmpMoneyGold = GoldLabel(e, ctx.menuCanvas, "GoldMenu");
    data->tmpMoneyGold_EG = GoldLabel(e, ctx.overlayCanvas, "GoldEndGame");
    ctx.goldMenu = data->tmpMoneyGold->gameObject->parent();
    ctx.goldEndGame = data->tmpMoneyGold_EG->gameObject->parent();
    ctx.goldEndGame->SetActive(false);

    if (withAds) {
      net = std::make_unique<SimulatedAdNetwork>(7);
      net->SetBehaviour({fill, -1.0});
      net->SetCloseButtonSprite(SpriteFactory::ButtonBackground(ButtonStyle::Dark));
      net->Attach(*engine);
      Services::ads = net.get();
      BuildAds(ctx);
      ads = AdsManager::instance;
      ads->network = net.get();
    }
    gameplay = engine->CreateObject("GamePlayManager", ctx.root)->AddComponent<GamePlayManager>();
    WireGamePlay(*gameplay);
    BuildResults(ctx);
    BuildLoader(ctx);
    endGame = SceneEndGame::instance;
    continues = SceneContinues::instance;
    finish = SceneFinish::instance;
    loader = Loader::instance;
    gameplay->scnEndGame = endGame;
    gameplay->sceneFinish = finish;
    RunShown();
    Frame();
    if (withAds) BootAds(fill == SimulatedAdNetwork::Fill::Fill);
  }

  // Call after the engine is gone.
  void Release() {
    net.reset();
    Services::Reset();
    DataManager::listLevels.clear();
    AutomationRegistry::Get().Clear();
    Time::Reset();
    Audio::Shutdown();
    Log::SetEcho(true);
  }

  void Frame() {
    engine->Step(Engine::kHeadlessStep);
    ++frame;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Whole frames for a span of game time.
  static int FramesFor(double seconds) { return static_cast<int>(seconds * 60.0 + 0.5); }
  void Seconds(double s) { Frames(FramesFor(s)); }
  // Steps until `done` holds (checked before each frame); the frames it took, or -1.
  int FramesUntil(const std::function<bool()>& done, int limit = 1200) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return i;
      Frame();
    }
    return done() ? limit : -1;
  }

  // A player's tap on a registered name: pointer down on its centre, up on the next frame.
  // False when the button could not take the click there.
  bool Click(const std::string& ref) {
    GameObject* obj = AutomationRegistry::Get().Find(ref);
    if (!obj) {
      ADD_FAILURE() << "no object for " << ref;
      return false;
    }
    Button* b = UiSystem::ButtonOf(obj);
    if (!b || !UiSystem::IsClickable(*b)) return false;
    Input::QueuePointerDown(UiSystem::ScreenCenter(obj));
    Frame();
    Input::QueuePointerUp();
    Frame();
    return true;
  }
  GameObject* Ref(const std::string& ref) { return AutomationRegistry::Get().Find(ref); }
  bool Shown(const std::string& ref) {
    GameObject* o = Ref(ref);
    return o && o->activeInHierarchy();
  }
  std::string Text(Label* l) const { return l ? l->text : std::string(); }

  int Gold() { return store.GetInt("KEY_MONEY_GOLD", 0); }
  void SetGold(int g) { store.SetInt("KEY_MONEY_GOLD", g); }

  bool RewardedReady() {
    std::lock_guard<std::mutex> lk(ads->adsLock);
    return ads->rewardedAd && ads->rewardedAd->IsLoaded();
  }
  bool InterReady() {
    std::lock_guard<std::mutex> lk(ads->adsLock);
    return ads->interstitialAd && ads->interstitialAd->IsLoaded();
  }
  bool BannerShown() { return net && net->screen().bannerVisible; }

  // A run on screen: the gameplay group shown, both covers lifted (as after the boot and a load).
  void RunShown() {
    ctx.MENUGAME->SetActive(false);
    ctx.GAMEPLAY->SetActive(true);
    loader->imgLoaderPlay->gameObject->SetActive(false);
    loader->imgLoaderMenu->gameObject->SetActive(false);
  }

  // The run's results as the score keeper holds them at the end of a run.
  void EndRun(int idLevel, int score, int stars) {
    gameplay->LoadData(idLevel);
    gameplay->iScore = score;
    gameplay->iStar = stars;
  }

  bool ownsInput = false;  // the fixture installed Input and UiSystem itself (render tests)
  MemoryKeyValueStore store;
  std::unique_ptr<SimulatedAdNetwork> net;
  Engine* engine = nullptr;
  SceneContext ctx;
  DataManager* data = nullptr;
  GamePlayManager* gameplay = nullptr;
  AdsManager* ads = nullptr;
  SceneEndGame* endGame = nullptr;
  SceneContinues* continues = nullptr;
  SceneFinish* finish = nullptr;
  Loader* loader = nullptr;
  int frame = 0;

 private:
  // The boot's ad stage: start the SDK, close the first app-open ad, wait for the formats.
  void BootAds(bool filled) {
    ads->gameObject->SetActive(true);
    ads->LoadData();
    ASSERT_GE(FramesUntil([&] { return ads->isLoadDone; }, 2000), 0);
    if (net->screen().showing) net->CloseAd();
    if (!filled) {
      // Let every load series run out.
      ASSERT_GE(
          FramesUntil([&] { return !ads->isRequesting_Reward && !ads->isRequesting_Inter; }, 4000),
          0);
      return;
    }
    ASSERT_GE(
        FramesUntil([&] { return RewardedReady() && InterReady() && !ads->isRequesting_Banner; },
                    2000),
        0);
  }
};

}  // namespace resultstest
