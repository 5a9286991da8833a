// App: owns the engine and the platform backends chosen by the options, fills vt::Services,
// builds the scenes and runs the frame loop — paced to the target frame rate in a window, exact
// 1/60 s steps headless, or driven by an automation script.
#pragma once

#include <memory>

#include "app/Options.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"

class KeyValueStore;
namespace vt {
class SimulatedAdNetwork;
class Window;
class GlSurface;
class Renderer;
class UiSystem;
class DesktopWindow;
}  // namespace vt
class DataFolder;
class HttpClient;

namespace vt {

class App {
 public:
  explicit App(const AppOptions& options);
  ~App();
  int Run();

  // One frame of the loop (also the automation driver's step).
  void StepFrame();

 private:
  class ServicePump;  // polls HTTP and advances the audio clock once per frame

  int RunLoop();
  void InitServices();
  bool InitDisplay();
  std::string DefaultAssetsDir() const;
  std::string InstalledContentDir() const;
  // Writes the icon files (--write-icons) and returns the exit status.
  int WriteIcons() const;

  AppOptions options_;
  std::unique_ptr<DataFolder> dataFolder_;
  std::unique_ptr<KeyValueStore> prefs_;
  std::unique_ptr<HttpClient> http_;
  // Destroyed after the engine: the ad manager waits for the network's thread when it goes.
  std::unique_ptr<SimulatedAdNetwork> ads_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<ServicePump> pump_;
  Input input_;
  std::unique_ptr<UiSystem> ui_;
  std::unique_ptr<Window> window_;        // windowed mode
  std::unique_ptr<GlSurface> offscreen_;  // headless --render
  std::unique_ptr<Renderer> renderer_;    // null when nothing is drawn (plain headless)
  std::unique_ptr<DesktopWindow> desktop_;
  // Why the game cannot start (no display, no assets); Run prints it and fails.
  std::string startError_;
};

}  // namespace vt
