// App: owns the engine and the platform backends chosen by the options, fills vt::Services,
// hands the engine its systems, builds the scenes and runs the frame loop on a frame clock —
// paced to the target frame rate in a window, exact 1/60 s steps headless — or lets an
// automation script drive it.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/Options.h"
#include "platform/automation/ScriptDriver.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FrameClock.h"
#include "platform/engine/WarmupQueue.h"

namespace vt {
class KeyValueStore;
class SimulatedAdNetwork;
class Window;
class GlSurface;
class Renderer;
class UiSystem;
class DesktopWindow;
class DataFolder;
class HttpClient;
class SingleInstance;
}  // namespace vt
class BootWarmup;

namespace vt {

class App {
 public:
  explicit App(const AppOptions& options);
  ~App();
  int Run();

  // One frame of the loop (also the automation driver's step).
  void StepFrame();
  // The browser page fitted its canvas anew (backing pixels).
  void OnCanvasResized(int width, int height);

 private:
  class NetworkPump;  // moves the HTTP transfers once per frame (slot Network)
  class AudioClock;   // moves the audio clock by the frame just played (slot Audio)
  class FrameLog;     // --frame-log: a line per frame once it is shown (slot FrameLog)

  int RunLoop();
  AutomationHooks MakeHooks();
  // The browser build's loop: the page calls one frame per display frame, and an automation
  // script arrives line by line from the page (BrowserLoop.cpp; elsewhere it is never called).
  int RunInBrowser();
  // The page's start, a StartStep per task, then its frames (BrowserLoop.cpp).
  static void ContinueStartInBrowser(void* app);
  void RunFramesInBrowser();
#ifdef __EMSCRIPTEN__
  static constexpr bool kInBrowser = true;
#else
  static constexpr bool kInBrowser = false;
#endif
  void InitServices();
  // The start after the services, one step at a time: the sound, the window (or the off-screen
  // surface), the renderer, the engine's systems and the first scene. False once it is over (or
  // failed: startError_). The desktop runs them back to back, a page one per task.
  bool StartStep();
  bool InitWindow();
  bool InitRenderer();
  void StartEngine();
  void IdleWait();
  std::string DefaultAssetsDir() const;
  std::string InstalledContentDir() const;
  // Writes the icon files (--write-icons) and returns the exit status.
  int WriteIcons() const;
  // Becomes the running game for the data folder, or hands the command line's files to the one
  // already running (handOff_ then holds the exit status).
  void ClaimInstance();
  // Files from the command line or from later starts go to MY SONGS as drops, once the menu is
  // built (a drop during the boot would find no song list to add to).
  void DeliverFiles();

  AppOptions options_;
  std::unique_ptr<DataFolder> dataFolder_;
  std::unique_ptr<KeyValueStore> prefs_;
  std::unique_ptr<HttpClient> http_;
  // Destroyed after the engine: the ad manager waits for the network's thread when it goes.
  std::unique_ptr<SimulatedAdNetwork> ads_;
  std::unique_ptr<GlSurface> offscreen_;  // headless --render; outlives the engine's renderer
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<FrameClock> clock_;
  std::chrono::steady_clock::time_point frameStart_;  // when the current frame's pacing ended
  // The play scene's pictures, made a slice at a time after each frame of the boot, and its
  // sounds, on a thread (BootWarmup).
  WarmupQueue warmup_;
  std::unique_ptr<BootWarmup> bootWarmup_;
  // Owned by the engine once it runs; opened before it by InitWindow and InitRenderer.
  std::unique_ptr<Window> newWindow_;
  std::unique_ptr<Renderer> newRenderer_;
  GlSurface* surface_ = nullptr;  // what the renderer draws on: the window or off-screen
  int startStep_ = 0;
  bool display_ = false;          // a window or an off-screen surface is there to draw on
  Window* window_ = nullptr;      // windowed mode
  Renderer* renderer_ = nullptr;  // null when nothing is drawn (plain headless)
  std::unique_ptr<DesktopWindow> newDesktop_;
  DesktopWindow* desktop_ = nullptr;  // owned by the engine
  // Why the game cannot start (no display, no assets); Run prints it and fails.
  std::string startError_;
  std::unique_ptr<SingleInstance> instance_;
  std::vector<std::string> pendingFiles_;
  int handOff_ = -1;  // >= 0: the files went (0) or could not go (1) to the running game
  std::string handOffMessage_;
};

}  // namespace vt
