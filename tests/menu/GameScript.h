// Runs the velotunnel binary headless on a contentkit install with an automation script and
// collects the JSON lines it prints. Shared by the menu and settings end-to-end tests.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/content/ContentTestKit.h"

namespace gamescript {

struct ScriptRun {
  int status = -1;
  std::vector<nlohmann::json> lines;
};

inline std::filesystem::path GameBinary() {
  const char* buildDir = std::getenv("VT_BUILD_DIR");
  return std::filesystem::path(buildDir ? buildDir : ".") / "app" / "velotunnel";
}

inline ScriptRun RunScript(const contentkit::Install& install, const std::string& args,
                           const std::string& script) {
  ScriptRun run;
  std::string scriptPath = install.root.File("game_script.txt");
  std::ofstream(scriptPath) << script;
  std::string cmd = "'" + GameBinary().string() + "' --headless --ads offline --data-dir '" +
                    install.dataDir.string() + "' --assets '" + install.assetsDir.string() +
                    "' --script '" + scriptPath + "' " + args + " 2>/dev/null";
  FILE* pipe = popen(cmd.c_str(), "r");
  if (!pipe) return run;
  std::string out;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::size_t start = 0;
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(start, end - start);
    if (!line.empty() && line[0] == '{')
      run.lines.push_back(nlohmann::json::parse(line, nullptr, false));
    start = end + 1;
  }
  return run;
}

inline std::string Errors(const ScriptRun& run) {
  std::string s;
  for (const auto& l : run.lines)
    if (l.is_object() && l.contains("error")) s += l["error"].get<std::string>() + "; ";
  return s;
}

}  // namespace gamescript
