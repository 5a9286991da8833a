#include "app/App.h"

#include "platform/automation/ScriptDriver.h"
#include "platform/engine/Random.h"
#include "scene/Scenes.h"

#include <fstream>
#include <iostream>

namespace vt {

App::App(const AppOptions& options) : options_(options) {
  Random::InitState(options_.seed);
  engine_ = std::make_unique<Engine>();
  Input::Reset();
  engine_->AddSystem(&input_);
  RegisterScenes(*engine_);
  engine_->LoadScene("Launcher");
}

App::~App() { engine_.reset(); }

void App::StepFrame() { engine_->Step(Engine::kHeadlessStep); }

int App::Run() {
  if (!options_.script.empty()) {
    AutomationHooks hooks;
    hooks.stepFrame = [this] { StepFrame(); };
    hooks.screenHeight = [this] { return options_.screenH; };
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
