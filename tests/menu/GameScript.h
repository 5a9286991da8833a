// Runs the velotunnel binary headless on a contentkit install with an automation script and
// collects the JSON lines it prints. Shared by the menu and settings end-to-end tests.
#pragma once

#include <string>

#include "tests/content/ContentTestKit.h"
#include "tests/support/GameRunner.h"

namespace gamescript {

using gamerunner::GameBinary;
using gamerunner::ScriptRun;

inline ScriptRun RunScript(const contentkit::Install& install, const std::string& args,
                           const std::string& script) {
  return gamerunner::RunScript(install, "game_script.txt", script, args);
}

inline std::string Errors(const ScriptRun& run) {
  std::string s;
  for (const auto& l : run.lines)
    if (l.is_object() && l.contains("error")) s += l["error"].get<std::string>() + "; ";
  return s;
}

}  // namespace gamescript
