#include "app/App.h"

#include "platform/automation/ScriptDriver.h"
#include "platform/device/AddressOpener.h"
#include "platform/device/Log.h"
#include "platform/device/Screen.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Random.h"
#include "platform/net/HttpClient.h"
#include "platform/services/Services.h"
#include "platform/sound/Audio.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/SqliteKeyValueStore.h"
#include "scene/Scenes.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>

namespace vt {

class App::ServicePump : public EngineSystem {
 public:
  explicit ServicePump(HttpClient* http) : http_(http) {}
  void PollPlatform() override {
    if (http_) http_->Poll();
  }
  // The audio clock moves with the frame that was just played.
  void Render() override { Audio::Update(Time::unscaledDeltaTime); }

 private:
  HttpClient* http_;
};

App::App(const AppOptions& options) : options_(options) {
  Random::InitState(options_.seed);
  InitServices();
  engine_ = std::make_unique<Engine>();
  Input::Reset();
  engine_->AddSystem(&input_);
  pump_ = std::make_unique<ServicePump>(http_.get());
  engine_->AddSystem(pump_.get());
  RegisterScenes(*engine_);
  engine_->LoadScene("Launcher");
}

App::~App() {
  engine_.reset();
  Services::Reset();
  Audio::Shutdown();
}

std::string App::DefaultAssetsDir() const {
  // The build puts the generated resources beside the app folder: build/app/velotunnel and
  // build/assets.
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    auto candidate = exe.parent_path().parent_path() / "assets";
    if (std::filesystem::exists(candidate / "catalog.json")) return candidate.string();
  }
  return "assets";
}

void App::InitServices() {
  Log::SetEcho(true);
  EngineLogSink() = [](const std::string& line) { Log::Warn(line); };

  std::string screenOpt = options_.screenGiven
                              ? std::to_string(options_.screenW) + "x" + std::to_string(options_.screenH)
                              : std::string();
  std::string safeOpt;
  if (options_.safeArea) {
    auto& r = *options_.safeArea;
    safeOpt = std::to_string(r[0]) + "," + std::to_string(r[1]) + "," + std::to_string(r[2]) +
              "," + std::to_string(r[3]);
  }
  std::string err;
  if (!Screen::Configure(screenOpt, safeOpt, &err)) Log::Error(err);
  if (!options_.screenGiven) Screen::SetWindowSize(options_.screenW, options_.screenH);

  dataFolder_ = std::make_unique<DataFolder>(DataFolder::ResolvePath(options_.dataDir));
  dataFolder_->Create();
  prefs_ = SqliteKeyValueStore::OpenForDataFolder(*dataFolder_);
  http_ = std::make_unique<HttpClient>();

  AddressOpener::SetHeadless(options_.headless);
  Audio::Init(!options_.headless);

  Services::prefs = prefs_.get();
  Services::dataFolder = dataFolder_.get();
  Services::http = http_.get();
  Services::assetsDir = options_.assetsDir.empty() ? DefaultAssetsDir() : options_.assetsDir;
  Services::contentUrl = options_.contentUrl;
  Services::promoUrl = options_.promoUrl;
  Services::headless = options_.headless;
  Services::autoplay = options_.autoplay;
  Services::playLevel = options_.playLevel;
}

void App::StepFrame() { engine_->Step(Engine::kHeadlessStep); }

int App::Run() {
  if (!options_.script.empty()) {
    AutomationHooks hooks;
    hooks.stepFrame = [this] { StepFrame(); };
    hooks.screenHeight = [] { return Screen::height(); };
    hooks.prefGet = [this](const std::string& key) -> std::optional<int> {
      return prefs_->GetInt(key, 0);
    };
    hooks.prefSet = [this](const std::string& key, int v) { return prefs_->SetInt(key, v); };
    hooks.logDrain = [] { return Log::Drain(); };
    ScriptDriver driver(*engine_, hooks, std::cout);
    if (options_.script == "-") return driver.Run(std::cin);
    std::ifstream in(options_.script);
    if (!in) {
      std::cerr << "velotunnel: cannot open script " << options_.script << "\n";
      return 2;
    }
    return driver.Run(in);
  }
  while (!engine_->quitRequested) StepFrame();
  return 0;
}

}  // namespace vt
