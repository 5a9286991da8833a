#include "app/App.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/AutomationProbes.h"
#include "app/DesktopWindow.h"
#include "art/AppIcon.h"
#include "art/SpriteFactory.h"
#include "audio/MusicManager.h"
#include "platform/adsdk/AdsCommand.h"
#include "platform/adsdk/SimulatedAdNetwork.h"
#include "platform/automation/ScriptDriver.h"
#include "platform/device/AddressOpener.h"
#include "platform/device/Haptics.h"
#include "platform/device/Log.h"
#include "platform/device/Screen.h"
#include "platform/device/SingleInstance.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Random.h"
#include "platform/input/Input.h"
#include "platform/net/HttpClient.h"
#include "platform/render/OffscreenSurface.h"
#include "platform/render/PngWriter.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/services/Services.h"
#include "platform/sound/Audio.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/SqliteKeyValueStore.h"
#include "platform/tween/TweenSystem.h"
#include "platform/widgets/UiScreen.h"
#include "platform/widgets/UiSystem.h"
#include "run/PlayerController.h"
#include "run/SpawnNode.h"
#include "scene/BootWarmup.h"
#include "scene/Scenes.h"
#include "ui/GameMenuManager.h"
#include "ui/MySongsMenu.h"

namespace vt {

namespace {
const char* const kNoDisplay = "no display: run with --headless (or under a virtual display)";
}  // namespace

// --frame-log: one line per frame, written once the frame has been drawn and shown — the moment
// its picture leaves for the screen — with the run's time and the song's position at that frame,
// when the frame started (its pacing over, its input about to be read) and where the car stands
// across the track (0 outside a run): what a measurement of input to screen needs.
class App::FrameLog : public EngineSystem {
 public:
  FrameLog(const std::string& path, const std::chrono::steady_clock::time_point* start)
      : file_(std::fopen(path.c_str(), "w")), start_(start) {
    if (file_)
      std::fputs("# steady_ns unscaled_s run_elapsed_s song_s latency_s start_ns car_x\n", file_);
  }
  ~FrameLog() override {
    if (file_) std::fclose(file_);
  }
  bool ok() const { return file_ != nullptr; }
  void Step() override {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    double elapsed = -1.0, song = -1.0, latency = 0.0;
    if (SpawnNode::instance && SpawnNode::instance->sqNode.IsActive())
      elapsed = SpawnNode::instance->sqNode.Elapsed();
    if (MusicManager::instance && MusicManager::instance->aSource) {
      AudioSource* src = MusicManager::instance->aSource;
      if (src->IsPlaying()) song = src->time();
      latency = src->backend().OutputLatency();
    }
    const long long startNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(start_->time_since_epoch()).count();
    const double carX =
        PlayerController::instance ? PlayerController::instance->transform().position().x : 0.0;
    std::fprintf(file_, "%lld %.6f %.6f %.6f %.6f %lld %.5f\n", ns, Time::unscaledTime, elapsed,
                 song, latency, startNs, carX);
  }

 private:
  std::FILE* file_;
  const std::chrono::steady_clock::time_point* start_;
};

class App::NetworkPump : public EngineSystem {
 public:
  explicit NetworkPump(HttpClient* http) : http_(http) {}
  void Step() override {
    if (http_) http_->Poll();
  }

 private:
  HttpClient* http_;
};

class App::AudioClock : public EngineSystem {
 public:
  void Step() override { Audio::Update(Time::unscaledDeltaTime); }
};

App::App(const AppOptions& options) : options_(options) {
  // Run writes the icons; nothing else starts.
  if (!options_.iconsDir.empty() || !options_.webIconsDir.empty()) return;
  ClaimInstance();
  if (handOff_ >= 0) return;  // the running game has the files; this start ends
  Random::InitState(options_.seed);
  InitServices();
  if (!startError_.empty()) return;
  // A page's start goes on in tasks of its own (RunInBrowser): run whole, the sound, the
  // graphics context and the renderer's shaders would hold the browser's thread for a quarter
  // of a second before the first frame.
  if (kInBrowser) return;
  while (StartStep()) {
  }
}

bool App::StartStep() {
  switch (startStep_++) {
    case 0:
      Audio::Init(!options_.headless || options_.realtime);
      return true;
    case 1:
      engine_ = std::make_unique<Engine>();
      Input::Reset();
      UiSystem::Reset();
      display_ = InitWindow();
      return startError_.empty();
    case 2:
      display_ = display_ && InitRenderer();
      return startError_.empty();
    case 3:
      StartEngine();
      return false;
    default:
      return false;
  }
}

void App::StartEngine() {
  // Each system's place in the frame is its slot (FramePhases.h), whatever the order here.
  if (newWindow_) window_ = &engine_->Add(std::move(newWindow_), Slot::Window);
  engine_->Add(std::make_unique<Input>(), Slot::Input);
  // After Input in the same slot: it reads this frame's keys (fullscreen).
  desktop_ = &engine_->Add(std::move(newDesktop_), Slot::Input);
  engine_->Add(std::make_unique<UiSystem>(), Slot::Interface);
  engine_->Add(std::make_unique<NetworkPump>(http_.get()), Slot::Network);
  ads_->Attach(*engine_);
  engine_->Add(std::make_unique<AudioClock>(), Slot::Audio);
  if (display_ && newRenderer_) renderer_ = &engine_->Add(std::move(newRenderer_), Slot::Renderer);
  newRenderer_.reset();
  if (!options_.frameLog.empty()) {
    auto log = std::make_unique<FrameLog>(options_.frameLog, &frameStart_);
    if (log->ok())
      engine_->Add(std::move(log), Slot::FrameLog);
    else
      Log::Error("cannot write the frame log " + options_.frameLog);
  }
  // The game is simulated in steps of at most 1/60 s whatever the frames last, so a run comes out
  // the same on a slow device, through a hitch or at another frame rate.
  engine_->fixedStep = Engine::kHeadlessStep;
  const double headlessStep = 1.0 / options_.frameRate;
  if (options_.headless && !options_.realtime && options_.hitchMs > 0)
    clock_ = std::make_unique<HitchFrameClock>(headlessStep, options_.hitchMs / 1000.0,
                                               options_.hitchEvery);
  else if (options_.headless && !options_.realtime)
    clock_ = std::make_unique<FixedFrameClock>(headlessStep);
  else if (kInBrowser)
    clock_ = std::make_unique<HostPacedFrameClock>();
  else if (window_)
    // A frame waiting for its slot starts at once when the window's input comes.
    clock_ = std::make_unique<PacedFrameClock>(
        std::make_unique<SteadyPacingTimer>([w = window_](int ms) { return w->WaitForEvent(ms); }));
  else
    clock_ = std::make_unique<PacedFrameClock>();
  RegisterScenes(*engine_);
  engine_->LoadScene("Launcher");
  bootWarmup_ = std::make_unique<BootWarmup>(warmup_);
}

App::~App() {
  bootWarmup_.reset();
  // The engine takes its renderer and window with it, the renderer first.
  engine_.reset();
  renderer_ = nullptr;
  window_ = nullptr;
  desktop_ = nullptr;
  ads_.reset();
  offscreen_.reset();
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
    // Installed: bin/velotunnel and share/velotunnel/assets.
    candidate = exe.parent_path().parent_path() / "share" / "velotunnel" / "assets";
    if (std::filesystem::exists(candidate / "catalog.json")) return candidate.string();
  }
  return "assets";
}

std::string App::InstalledContentDir() const {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  auto dir = exe.parent_path().parent_path() / "share" / "velotunnel" / "content";
  return std::filesystem::is_directory(dir, ec) ? dir.string() : std::string();
}

void App::ClaimInstance() {
  pendingFiles_ = options_.files;
#ifndef __EMSCRIPTEN__
  const std::string folder = DataFolder::ResolvePath(options_.dataDir).string();
  const std::string runtime = SingleInstance::RuntimeDir();
  std::string err;
  instance_ = SingleInstance::Acquire(runtime, folder, &err);
  if (instance_) return;
  if (!err.empty()) {
    // Without the lock this game simply cannot receive files from later starts.
    std::cerr << "velotunnel: " << err << "; files opened later start another game\n";
    return;
  }
  // Another game runs on this data folder. Without files this start is a second window, as
  // ever; with files, the running game adds them, so a file manager's "open" does not start a
  // second game beside the first.
  if (options_.files.empty()) return;
  const std::string count =
      std::to_string(options_.files.size()) + (options_.files.size() == 1 ? " file" : " files");
  if (SingleInstance::Send(runtime, folder, options_.files, &err)) {
    handOff_ = 0;
    handOffMessage_ =
        "velotunnel: handed " + count + " to the game already running; it adds them to MY SONGS";
  } else {
    handOff_ = 1;
    handOffMessage_ = "velotunnel: a game is already running on " + folder +
                      " but could not take the " + count + " (" + err +
                      "); add them in its MY SONGS tab, or close it and open them again";
  }
  pendingFiles_.clear();
#endif
}

void App::DeliverFiles() {
  if (instance_)
    for (std::string& path : instance_->Poll()) pendingFiles_.push_back(std::move(path));
  if (pendingFiles_.empty()) return;
  if (!MySongsMenu::instance || !GameMenuManager::instance ||
      !GameMenuManager::instance->isLoadDone)
    return;
  for (const std::string& path : pendingFiles_) Input::QueueDrop(path);
  pendingFiles_.clear();
  if (window_) window_->Raise();  // the player opened them to see them arrive
}

int App::WriteIcons() const {
  struct File {
    std::filesystem::path path;
    SpritePtr icon;
  };
  std::vector<File> files;
  if (!options_.iconsDir.empty()) {
    // The hicolor theme's sizes; each is drawn at its own size, not scaled from a big one.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
      std::string sz = std::to_string(size) + "x" + std::to_string(size);
      files.push_back({std::filesystem::path(options_.iconsDir) / sz / "apps" / "velotunnel.png",
                       AppIcon::Draw(size)});
    }
  }
  if (!options_.webIconsDir.empty()) {
    // What a browser's install asks of a web app: 192 and 512 pixels, and one that a phone's
    // launcher may cut to its own shape (the page's manifest names these files).
    std::filesystem::path dir(options_.webIconsDir);
    files.push_back({dir / "icon-192.png", AppIcon::Draw(192)});
    files.push_back({dir / "icon-512.png", AppIcon::Draw(512)});
    files.push_back({dir / "icon-maskable-512.png", AppIcon::DrawMaskable(512)});
  }
  for (const File& f : files) {
    std::error_code ec;
    std::filesystem::create_directories(f.path.parent_path(), ec);
    std::string err;
    if (!PngWriter::Write(f.path.string(), f.icon->width, f.icon->height, f.icon->pixels, &err)) {
      std::cerr << "velotunnel: cannot write " << f.path.string() << ": " << err << "\n";
      return 1;
    }
  }
  return 0;
}

void App::InitServices() {
  Log::SetEcho(true);
  // A player sees warnings and errors; the developer lines need --verbose.
  Log::SetEchoLevel(options_.verbose ? LogLevel::Info : LogLevel::Warn);
  EngineLogSink() = [](const std::string& line) { Log::Warn(line); };

  std::string screenOpt = options_.screenGiven ? std::to_string(options_.screenW) + "x" +
                                                     std::to_string(options_.screenH)
                                               : std::string();
  std::string safeOpt;
  if (options_.safeArea) {
    auto& r = *options_.safeArea;
    safeOpt = std::to_string(r[0]) + "," + std::to_string(r[1]) + "," + std::to_string(r[2]) + "," +
              std::to_string(r[3]);
  }
  std::string err;
  if (!Screen::Configure(screenOpt, safeOpt, &err)) Log::Error(err);
  if (!options_.screenGiven) Screen::SetWindowSize(options_.screenW, options_.screenH);
  // The interface lays itself out for the device's screen (simulated or the window's).
  UiScreen::provider = [](int& w, int& h) {
    w = Screen::width();
    h = Screen::height();
  };

  dataFolder_ = std::make_unique<DataFolder>(DataFolder::ResolvePath(options_.dataDir));
  dataFolder_->Create();
  // A write cut short by a kill in an earlier session left its temporary behind.
  dataFolder_->RemoveStaleTemporaries();
  prefs_ = SqliteKeyValueStore::OpenForDataFolder(*dataFolder_);
  http_ = std::make_unique<HttpClient>();

  // Without a desktop to show the window on, the game would run unseen (SDL falls back to
  // drivers that draw nowhere); say so before anything else starts.
  if (!options_.headless && !kInBrowser && !std::getenv("DISPLAY") &&
      !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) {
    startError_ = kNoDisplay;
    return;
  }
  AddressOpener::SetHeadless(options_.headless);
  // A page keeps the phone's store links; the desktop game has a software centre instead.
  Services::desktopStore = !kInBrowser;
  Haptics::SetAvailable(options_.vibration.value_or(Haptics::DeviceCanVibrate()));
#ifdef __EMSCRIPTEN__
  // A page on a phone or a tablet is steered by touch; elsewhere it has a keyboard.
  Services::desktop =
      EM_ASM_INT({
        return window.matchMedia && window.matchMedia("(pointer: coarse)").matches ? 0 : 1;
      }) != 0;
#else
  Services::desktop = true;
#endif
  SpawnNode::audioLock = options_.audioLock;

  ads_ = std::make_unique<SimulatedAdNetwork>(options_.seed);
  ads_->SetCloseButtonSprite(SpriteFactory::ButtonBackground(ButtonStyle::Dark));
  if (!ads_->ApplyMode(options_.ads, &err)) Log::Error(err);

  Services::prefs = prefs_.get();
  Services::ads = ads_.get();
  Services::dataFolder = dataFolder_.get();
  Services::http = http_.get();
  Services::assetsDir = options_.assetsDir.empty() ? DefaultAssetsDir() : options_.assetsDir;
  Services::contentUrl = options_.contentUrl;
  Services::contentDir = options_.contentDir;
  // An installed game plays its demo songs from its own content folder unless told otherwise.
  if (options_.contentDir.empty() && options_.contentUrl.empty())
    Services::contentDir = InstalledContentDir();
  if (!std::filesystem::exists(std::filesystem::path(Services::assetsDir) / "catalog.json")) {
    startError_ = "velotunnel: no game assets in " + Services::assetsDir +
                  " (catalog.json is missing); give the assets folder with --assets DIR";
  } else if (!Services::contentDir.empty() &&
             !std::filesystem::is_directory(Services::contentDir)) {
    startError_ = "velotunnel: the content folder " + Services::contentDir + " does not exist";
  }
  Services::promoUrl = options_.promoUrl;
  Services::headless = options_.headless;
  Services::autoplay = options_.autoplay;
  Services::playLevel = options_.playLevel;
  Services::scripted = !options_.script.empty();
}

bool App::InitWindow() {
  // Headless, the same fitting answers the driver's `resize` without a window.
  newDesktop_ = std::make_unique<DesktopWindow>(nullptr, prefs_.get(), options_.screenGiven,
                                                options_.screenW, options_.screenH);
  std::string err;
  GlSurface* surface = nullptr;
  if (!options_.headless) {
    Window::Options wo;
    wo.width = Screen::width();
    wo.height = Screen::height();
    wo.windowClass = VT_APP_ID;  // the desktop entry's StartupWMClass
    // A page sizes its canvas itself and says so (OnCanvasResized).
    if (kInBrowser) wo.resizable = false;
    if (!options_.screenGiven) DesktopWindow::LoadOpeningSize(prefs_.get(), wo.width, wo.height);
    newWindow_ = Window::Open(wo, &err);
    if (!newWindow_) {
      // Saying so beats a game running unseen with nobody to play it.
      Log::Info("No window could be opened: " + err);
      startError_ = kNoDisplay;
      return false;
    }
    newDesktop_->Attach(newWindow_.get());
    newWindow_->onResize = [d = newDesktop_.get()](int w, int h) { d->OnWindowSize(w, h); };
    newDesktop_->OnWindowSize(newWindow_->width(), newWindow_->height());
    // A page's icons are its manifest's.
    if (!kInBrowser) {
      auto icon = AppIcon::Draw(64);
      newWindow_->SetIcon(icon->pixels.data(), icon->width, icon->height);
    }
    surface = newWindow_.get();
  } else if (options_.render) {
    offscreen_ = OffscreenSurface::Create(&err);
    if (!offscreen_) {
      Log::Error("No off-screen surface (" + err + "); screenshots are not available.");
      return false;
    }
    surface = offscreen_.get();
  } else {
    return false;
  }
  surface_ = surface;
  return true;
}

bool App::InitRenderer() {
  std::string err;
  newRenderer_ = std::make_unique<Renderer>(*surface_);
  if (!newRenderer_->Init(&err)) {
    Log::Error("The renderer failed to start: " + err);
    newRenderer_.reset();
    return false;
  }
  return true;
}

void App::StepFrame() {
  DeliverFiles();
  IdleWait();
  const double dt = clock_->NextStep();
  frameStart_ = std::chrono::steady_clock::now();
  engine_->Step(dt);
  // After the frame is out, in the time left before the next one: at 60 frames a second a few
  // milliseconds leave a slow phone's frame on time and keep a page's every task short.
  constexpr double kWarmupBudget = 0.006;  // seconds a frame
  warmup_.Run(kWarmupBudget);
}

void App::OnCanvasResized(int width, int height) {
  if (window_) window_->Resize(width, height);
}

void App::IdleWait() {
  // The last frame changed nothing on screen: rather than waking every frame, sleep until input
  // arrives or the next timer is due. Work that is polled (downloads, conditions, ad callbacks)
  // still moves on at the cap's rate; a running tween keeps the full frame rate, one between
  // its moves (the menu music's hold between two fades) only the cap's.
  constexpr double kMaxIdleWait = 0.1;  // seconds
  // A page never sleeps in its frame: the browser calls the next one when it is due.
  if (kInBrowser || !window_ || !renderer_ || !renderer_->IsIdle()) return;
  // A script is the player here: its input comes between frames, not as window events, and
  // its "seconds" count frames of 1/60 s, so its frames keep their length.
  if (!options_.script.empty()) return;
  double wait = std::min(kMaxIdleWait, engine_->secondsToNextTimer());
  if (TweenSystem* tweens = TweenSystem::Current())
    wait = std::min(wait, tweens->secondsToNextChange());
  window_->WaitForEvent(static_cast<int>(wait * 1000.0));
}

int App::Run() {
  if (!options_.iconsDir.empty() || !options_.webIconsDir.empty()) return WriteIcons();
  if (handOff_ >= 0) {
    (handOff_ == 0 ? std::cout : std::cerr) << handOffMessage_ << "\n";
    return handOff_;
  }
  if (!startError_.empty()) {
    std::cerr << startError_ << "\n";
    return 1;
  }
  int status = RunLoop();
  if (desktop_) desktop_->Remember();
  if (!Services::fatalError.empty()) {
    std::cerr << "velotunnel: " << Services::fatalError << "\n";
    return status ? status : 1;
  }
  return status;
}

AutomationHooks App::MakeHooks() {
  AutomationHooks hooks;
  hooks.stepFrame = [this] { StepFrame(); };
  hooks.screenHeight = [] { return Screen::height(); };
  hooks.clickPoint = [](GameObject* o) { return ProbeClickPoint(o); };
  hooks.text = [](GameObject* o) { return ProbeText(o); };
  hooks.property = [](GameObject* o, const std::string& p) { return ProbeProperty(o, p); };
  hooks.prefGet = [this](const std::string& key) -> std::optional<int> {
    return prefs_->GetInt(key, 0);
  };
  hooks.prefSet = [this](const std::string& key, int v) { return prefs_->SetInt(key, v); };
  hooks.logDrain = [] { return Log::Drain(); };
  hooks.ads = [this](const std::vector<std::string>& a) { return HandleAdsCommand(*ads_, a); };
  hooks.resize = [this](int w, int h) { return desktop_->Resize(w, h); };
  hooks.screenshot = [this](const std::string& file) -> std::string {
    if (!renderer_) return "not available: run in a window or with --render";
    std::string err;
    if (!renderer_->Screenshot(file, &err)) return "screenshot failed: " + err;
    return {};
  };
  return hooks;
}

int App::RunLoop() {
#ifdef __EMSCRIPTEN__
  return RunInBrowser();
#endif
  if (!options_.script.empty()) {
    AutomationHooks hooks = MakeHooks();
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
