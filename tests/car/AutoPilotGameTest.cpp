// The bot in the whole game: from the launcher through the boot and the play loader
// (--play-level 0) to the end of the built-in demo level, with nothing but the bot's pointer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/device/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/net/HttpClient.h"
#include "platform/services/Services.h"
#include "platform/sound/Audio.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/MemoryKeyValueStore.h"
#include "platform/widgets/UiScreen.h"
#include "platform/widgets/UiSystem.h"
#include "run/AutoPilot.h"
#include "run/CameraFollow.h"
#include "run/PlayerController.h"
#include "run/SpawnNode.h"
#include "scene/Scenes.h"

using namespace vt;

TEST(AutoPilotGame, PlaysTheFirstSongFromTheLauncherToTheFinish) {
  const char* build = std::getenv("VT_BUILD_DIR");
  const std::filesystem::path assets = std::filesystem::path(build ? build : ".") / "assets";
  if (!std::filesystem::exists(assets / "level_0.json"))
    GTEST_SKIP() << "the demo content is not built (VT_BUILD_CONTENT=OFF)";
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("vt_autopilot_" + std::to_string(::getpid()));
  std::filesystem::remove_all(data);

  Time::Reset();
  Random::InitState(3u);
  Input::Reset();
  UiSystem::Reset();
  UiScreen::Reset();
  Services::Reset();
  Log::SetEcho(false);
  MemoryKeyValueStore prefs;
  DataFolder folder(data);
  folder.Create();
  HttpClient http;
  Audio::Init(false);
  Services::prefs = &prefs;
  Services::dataFolder = &folder;
  Services::http = &http;
  Services::assetsDir = assets.string();
  Services::headless = true;
  Services::autoplay = true;
  Services::playLevel = 0;

  {
    Engine engine;
    engine.Add(std::make_unique<vt::Input>(), vt::Slot::Input);
    engine.Add(std::make_unique<vt::UiSystem>(), vt::Slot::Interface);
    RegisterScenes(engine);
    engine.LoadScene("Launcher");
    bool started = false;
    // The bot ends a headless --play-level run itself; three minutes of game time is plenty.
    for (int f = 0; f < 60 * 180 && !engine.quitRequested; ++f) {
      engine.Step(Engine::kHeadlessStep);
      // What START_GAMEPLAY does at the end of the intro, for as long as the score keeper is a
      // stand-in that does not yet start runs itself.
      if (!started && CameraFollow::instance && CameraFollow::instance->isPlaying) {
        started = true;
        if (!PlayerController::instance->isStartPlay) {
          PlayerController::instance->CarPlay();
          SpawnNode::instance->StartNodeRun();
        }
      }
    }
    AutoPilot* bot = nullptr;
    for (Component* c : engine.allComponents())
      if (auto* b = dynamic_cast<AutoPilot*>(c)) bot = b;
    ASSERT_NE(bot, nullptr);
    EXPECT_TRUE(started);
    EXPECT_TRUE(engine.quitRequested);
    EXPECT_TRUE(bot->last.ended);
    EXPECT_TRUE(bot->last.finished);
    EXPECT_FALSE(PlayerController::instance->isDie);
  }
  Services::Reset();
  Audio::Shutdown();
  Log::SetEcho(true);
  std::filesystem::remove_all(data);
}
