// libFuzzer target: the automation driver's line parser. Each input is a few script lines run
// against a small scene (a label, a button, registered names) with hooks that echo the line's own
// bytes back (as a label text, a log line, a preference key), so odd bytes reach every answer.
// Every line must get a JSON answer or an error; frames are capped so `frames 1e9` stays quick.
#include <cstdint>
#include <map>
#include <sstream>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/automation/Registry.h"
#include "platform/automation/ScriptDriver.h"
#include "platform/engine/Engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  std::string input(reinterpret_cast<const char*>(data), size);
  vt::Engine engine;
  vt::GameObject* root = engine.CreateObject("Root");
  vt::GameObject* child = engine.CreateObject("Child", root);
  vt::AutomationRegistry& reg = vt::AutomationRegistry::Get();
  reg.Clear();
  reg.Register("Manager", root);
  reg.Register("Manager.field", child);

  int frames = 0;
  std::map<std::string, int> prefs;
  vt::AutomationHooks hooks;
  hooks.stepFrame = [&] {
    if (++frames > 200) engine.quitRequested = true;
    engine.Step(vt::Engine::kHeadlessStep);
  };
  hooks.screenHeight = [] { return 960; };
  hooks.clickPoint = [](vt::GameObject*) { return std::optional<vt::Vec2>(vt::Vec2(10.f, 10.f)); };
  hooks.text = [&](vt::GameObject*) { return std::optional<std::string>(input); };
  hooks.property = [&](vt::GameObject*, const std::string& name) {
    return std::optional<nlohmann::json>(name);
  };
  hooks.prefGet = [&](const std::string& key) -> std::optional<int> {
    auto it = prefs.find(key);
    return it == prefs.end() ? 0 : it->second;
  };
  hooks.prefSet = [&](const std::string& key, int v) {
    prefs[key] = v;
    return true;
  };
  hooks.logDrain = [&] { return std::vector<std::string>{input}; };
  hooks.screenshot = [](const std::string& file) { return "no screenshots here: " + file; };
  hooks.ads = [](const std::vector<std::string>& args) {
    return args.empty() ? std::string("ads: no command") : std::string();
  };

  std::ostringstream out;
  vt::ScriptDriver driver(engine, hooks, out);
  std::istringstream in(input);
  driver.Run(in);
  reg.Clear();
  return 0;
}
