// App: owns the engine and the platform backends chosen by the options, builds the scenes and
// runs the frame loop — paced to the target frame rate in a window, exact 1/60 s steps headless,
// or driven by an automation script.
#pragma once

#include "app/Options.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"

#include <memory>

namespace vt {

class App {
 public:
  explicit App(const AppOptions& options);
  ~App();
  int Run();

  // One frame of the loop (also the automation driver's step).
  void StepFrame();

 private:
  AppOptions options_;
  std::unique_ptr<Engine> engine_;
  Input input_;
};

}  // namespace vt
