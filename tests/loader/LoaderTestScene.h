// A small play scene for the loader tests: the audio and loader areas as the game builds them,
// with the real DataManager (in-memory store), AssetBundler (level 0 from memory, other levels
// downloaded from a loopback server into a temporary data folder), GamePlayManager and SpawnNode.
// Frames are the headless 1/60 s; the HTTP client and the silent audio clock are stepped each
// frame as the app does. The engine is made by the fixture (a plain one, or a render fixture's).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "art/SpriteFactory.h"
#include "audio/MusicManager.h"
#include "boot/Loader.h"
#include "bundle/TestZip.h"
#include "content/AssetBundler.h"
#include "content/DataManager.h"
#include "net/LoopbackHttpServer.h"
#include "platform/device/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/format/Chart.h"
#include "platform/format/LevelFile.h"
#include "platform/net/HttpClient.h"
#include "platform/services/Services.h"
#include "platform/sound/Audio.h"
#include "platform/sound/AudioWriter.h"
#include "platform/sound/SilentAudioBackend.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/MemoryKeyValueStore.h"
#include "platform/tween/Tweens.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/RectLayout.h"
#include "run/GamePlayManager.h"
#include "run/SpawnNode.h"
#include "scene/Builders.h"
#include "scene/LayerWiring.h"
#include "storage/TempFolder.h"

namespace loadertest {

using namespace vt;

inline const std::string kChart = [] {
  vt::format::Chart chart;
  chart.entries = {{1, 10, 0}, {2, 20, 0}, {1, 30, 0}};
  return chart.ToJson();
}();

inline std::shared_ptr<AudioClip> Song(float seconds) {
  const int rate = 8000;
  std::vector<int16_t> pcm(static_cast<std::size_t>(seconds * rate));
  for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>((i % 40) * 200 - 4000);
  return AudioClip::FromSamples("song", rate, 1, std::move(pcm));
}

// The app's per-frame services: HTTP transfers (slot Network) and the audio clock (slot Audio).
class NetworkPump : public EngineSystem {
 public:
  explicit NetworkPump(HttpClient* http) : http_(http) {}
  void Step() override { http_->Poll(); }

 private:
  HttpClient* http_;
};
class AudioClock : public EngineSystem {
 public:
  void Step() override { Audio::Update(Time::unscaledDeltaTime); }
};

// The number in "Downloading 40%" / "Loading 80%", or -1 when the label has another prefix.
inline int PercentAfter(const std::string& text, const std::string& prefix) {
  if (text.rfind(prefix, 0) != 0 || text.back() != '%') return -1;
  return std::atoi(text.c_str() + prefix.size());
}

class MiniPlayScene {
 public:
  // Builds the scene on `e` and steps its first frame.
  void Build(Engine& e) {
    Log::SetEcho(false);
    Time::Reset();
    Audio::SetBackend(SilentAudioBackend::Create());
    folder = std::make_unique<DataFolder>(temp.path / "data");
    folder->Create();
    http = std::make_unique<HttpClient>();
    Services::prefs = &store;
    Services::dataFolder = folder.get();
    Services::http = http.get();
    DataManager::listLevels = {
        InfoDataLevel(0, "Neon Drive", "The Demo Band", 30.f, 0, 1.f),
        InfoDataLevel(1, "Tunnel Vision", "Far Signal", 30.f, 1, 1.f),
        InfoDataLevel(2, "Night Rider", "Chromatic", 30.f, 2, 1.f),
    };

    engine = &e;
    engine->Add(std::make_unique<NetworkPump>(http.get()), Slot::Network);
    engine->Add(std::make_unique<AudioClock>(), Slot::Audio);

    ctx.engine = engine;
    BuildFrame(ctx);
    BuildAudio(ctx);

    data = engine->CreateObject("DataManager", ctx.root)->AddComponent<DataManager>();
    WireDataManager(*data);
    bundler = engine->CreateObject("AssetBundler", ctx.root)->AddComponent<AssetBundler>();
    WireAssetBundler(*bundler);
    bundler->urlABN = server.Url("/");
    bundler->Level_1 = kChart;
    bundler->Song_1 = Song(3.f);
    bundler->timeErrorDelay = 0.5f;
    // As the content builder makes it: a button on the overlay, hidden until a failure.
    GameObject* back = engine->CreateObject("ButtonBack", ctx.overlayCanvas);
    back->AddComponent<RectLayout>()->Place(Vec2(0.5f, 0.f), Vec2(0.f, 260.f), Vec2(420.f, 130.f));
    back->AddComponent<Image>(SpriteFactory::ButtonBackground(ButtonStyle::Magenta))->type =
        Image::Type::Sliced;
    GameObject* backText = engine->CreateObject("Text", back);
    backText->AddComponent<RectLayout>()->Stretch();
    backText->AddComponent<Label>("BACK", 54.f)->bold = true;
    back->SetActive(false);
    bundler->ButtonBack = back;
    ctx.bundlerButtonBack = back;
    WireGamePlay(
        *engine->CreateObject("GamePlayManager", ctx.root)->AddComponent<GamePlayManager>());
    WireSpawnNode(*engine->CreateObject("SpawnNode", ctx.root)->AddComponent<SpawnNode>());

    BuildLoader(ctx);
    loader = Loader::instance;
    music = MusicManager::instance;
    music->LoadMusic(Song(30.f));  // the boot's menu music
    Frame();
  }

  // Call after the engine is gone.
  void Release() {
    Services::Reset();
    DataManager::listLevels.clear();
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
  // Steps until `done` holds (checked before each frame); false after `limit` frames. Headless
  // frames take no time, so while a loopback transfer is under way each frame also lets a
  // millisecond of real time pass.
  bool FramesUntil(const std::function<bool()>& done, int limit = 600) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Frame();
      if (http->RunningCount() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }

  std::string LoadingText() const { return loader->txtLoading->text; }
  bool Complete() const { return LoadingText() == "Complete!"; }
  // A level file as the content server holds it.
  std::string LevelFile(int id) {
    auto bytes = AudioWriter::WriteMemory(*Song(2.f), AudioFileFormat::Wav);
    std::string path = (temp.path / ("level" + std::to_string(id) + ".zip")).string();
    std::string err;
    EXPECT_TRUE(vt::format::LevelFile::Write(path, id, bytes, kChart, err)) << err;
    auto zip = testzip::ReadFile(path);
    return std::string(zip.begin(), zip.end());
  }
  // Loads level 0 from the menu and waits until the gameplay is uncovered.
  bool FinishLocalLoad() {
    loader->LoadToPlay(0);
    return FramesUntil([&] { return !loader->imgLoaderPlay->gameObject->activeSelf(); });
  }
  void ExpectMenuShown() {
    EXPECT_TRUE(ctx.MENUGAME->activeSelf());
    EXPECT_FALSE(ctx.GAMEPLAY->activeSelf());
    EXPECT_FALSE(loader->imgLoaderMenu->gameObject->activeSelf());
    EXPECT_TRUE(music->aSource->IsPlaying());  // the preview loop
  }
  int RateCount() { return store.GetInt("KEY_RATE_COUNT", 0); }

  TempFolder temp;
  LoopbackHttpServer server;
  MemoryKeyValueStore store;
  std::unique_ptr<DataFolder> folder;
  std::unique_ptr<HttpClient> http;
  Engine* engine = nullptr;
  SceneContext ctx;
  DataManager* data = nullptr;
  AssetBundler* bundler = nullptr;
  Loader* loader = nullptr;
  MusicManager* music = nullptr;
  int frame = 0;
};

}  // namespace loadertest
