// Runs the velotunnel binary from a test: the command under a shell, its standard output read to
// the end, the exit status, and the JSON lines an automation script prints; or in the background
// (GameProcess), read line by line and killed when the test says. Shared by every
// end-to-end test so they all start the game the same way. Header-only; needs GoogleTest and
// nlohmann-json.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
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

// The game running in the background, its standard output on a pipe: a test reads its answers as
// they come and can kill it at the moment it chooses (a player closing the game there, or power
// lost). Standard error is dropped.
class GameProcess {
 public:
  // Starts the game binary with `args` (after the program name).
  explicit GameProcess(const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    std::vector<std::string> argv{GameBinary().string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(fds[1], STDOUT_FILENO);
      int devnull = ::open("/dev/null", O_WRONLY);
      if (devnull >= 0) ::dup2(devnull, STDERR_FILENO);
      ::close(fds[0]);
      ::close(fds[1]);
      ::execv(cargv[0], cargv.data());
      ::_exit(127);
    }
    ::close(fds[1]);
    if (pid_ < 0) {
      ::close(fds[0]);
      return;
    }
    out_ = ::fdopen(fds[0], "r");
  }
  ~GameProcess() {
    if (pid_ > 0 && !reaped_) Kill();
    if (out_) std::fclose(out_);
  }
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  bool started() const { return pid_ > 0 && out_; }

  // The next output line that is a JSON object; false when the output has ended.
  bool NextJson(nlohmann::json& out) {
    if (!out_) return false;
    std::string line;
    for (int c; (c = std::fgetc(out_)) != EOF;) {
      if (c != '\n') {
        line.push_back(static_cast<char>(c));
        continue;
      }
      if (!line.empty() && line[0] == '{') {
        out = nlohmann::json::parse(line, nullptr, false);
        return true;
      }
      line.clear();
    }
    return false;
  }

  // SIGKILL, then waits for the end; the raw wait status.
  int Kill() {
    if (pid_ <= 0 || reaped_) return -1;
    ::kill(pid_, SIGKILL);
    return Wait();
  }
  // Waits for the end; the raw wait status.
  int Wait() {
    if (pid_ <= 0 || reaped_) return -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    reaped_ = true;
    return status;
  }

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  FILE* out_ = nullptr;
};

}  // namespace gamerunner
