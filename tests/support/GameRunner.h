// Runs the velotunnel binary from a test: the command under a shell, its standard output read to
// the end, the exit status, and the JSON lines an automation script prints. Shared by every
// end-to-end test so they all start the game the same way. Header-only; needs GoogleTest and
// nlohmann-json.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace gamerunner {

inline std::filesystem::path GameBinary() {
  const char* buildDir = std::getenv("VT_BUILD_DIR");
  return std::filesystem::path(buildDir ? buildDir : ".") / "app" / "velotunnel";
}

// A test suite that needs the game binary; its tests are skipped when it has not been built.
class GameBinaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(GameBinary()))
      GTEST_SKIP() << "no game binary at " << GameBinary() << " (build the velotunnel target)";
  }
};

// What a shell command printed on standard output, and pclose's raw status.
struct CommandRun {
  bool started = false;
  int raw = -1;
  std::string out;
};

inline CommandRun RunCommand(const std::string& cmd) {
  CommandRun run;
  FILE* pipe = popen(cmd.c_str(), "r");
  if (!pipe) return run;
  run.started = true;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, pipe)) run.out.append(buf, n);
  run.raw = pclose(pipe);
  return run;
}

// The program's exit code, or -1 when it did not exit normally.
inline int ExitStatus(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1; }

// The lines that end in a newline; a last unfinished line is dropped.
inline std::vector<std::string> CompleteLines(const std::string& out) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(out.substr(start, end - start));
  return lines;
}

// Every output line that is a JSON object (the script's answers); others are skipped.
inline std::vector<nlohmann::json> JsonLines(const std::string& out) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] == '{')
      lines.push_back(nlohmann::json::parse(line, nullptr, false));
  return lines;
}

struct ScriptRun {
  int status = -1;
  std::vector<nlohmann::json> lines;
};

// Runs the game headless on `install` (a contentkit::Install: root folder, data and assets
// folders) with `script`, written to `scriptName` in the install's folder. `options` come before
// the data folder (by default the ad network is offline), `args` after the script; standard
// error is dropped.
template <class Install>
ScriptRun RunScript(const Install& install, const std::string& scriptName,
                    const std::string& script, const std::string& args = "",
                    const std::string& options = "--ads offline ") {
  std::string scriptPath = install.root.File(scriptName);
  std::ofstream(scriptPath) << script;
  std::string cmd = "'" + GameBinary().string() + "' --headless " + options + "--data-dir '" +
                    install.dataDir.string() + "' --assets '" + install.assetsDir.string() +
                    "' --script '" + scriptPath + "' " + args + " 2>/dev/null";
  CommandRun out = RunCommand(cmd);
  ScriptRun run;
  if (!out.started) return run;
  run.status = ExitStatus(out.raw);
  run.lines = JsonLines(out.out);
  return run;
}

}  // namespace gamerunner
