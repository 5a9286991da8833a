// End to end: the velotunnel binary, headless, driven by a script on a fresh data folder and a
// temporary assets folder. The boot must run to its end, leave the first-open state in the saved
// keys, and a second launch on the same folder must keep what the first one saved.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/content/ContentTestKit.h"

namespace {

struct ScriptRun {
  int status = -1;
  std::vector<nlohmann::json> lines;
};

ScriptRun RunScript(const contentkit::Install& install, const std::string& script) {
  ScriptRun run;
  const char* buildDir = std::getenv("VT_BUILD_DIR");
  std::filesystem::path exe =
      std::filesystem::path(buildDir ? buildDir : ".") / "app" / "velotunnel";
  if (!std::filesystem::exists(exe)) {
    ADD_FAILURE() << "no game binary at " << exe;
    return run;
  }
  std::string scriptPath = install.root.File("script.txt");
  std::ofstream(scriptPath) << script;
  std::string cmd = "'" + exe.string() + "' --headless --data-dir '" + install.dataDir.string() +
                    "' --assets '" + install.assetsDir.string() + "' --script '" + scriptPath +
                    "' 2>/dev/null";
  FILE* pipe = popen(cmd.c_str(), "r");
  if (!pipe) return run;
  std::string out;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] == '{')
      run.lines.push_back(nlohmann::json::parse(line, nullptr, false));
  return run;
}

}  // namespace

TEST(BootScript, FreshFolderBootsAndASecondLaunchKeepsTheProgress) {
  contentkit::Install install{6};
  install.WriteData("datalevel_9", {1, 2, 3});  // a stale cached level from an older install

  // The boot takes 151 frames when the ad manager answers at once; 600 leave room for its
  // start-up bound.
  ScriptRun first = RunScript(install,
                              "frames 600\n"
                              "pref KEY_OPENGAME\npref KEY_LEVEL0\npref KEY_LEVEL1\n"
                              "pref KEY_MONEY_GOLD\npref KEY_LEVEL_SELECTED\npref KEY_RATE\n"
                              "log\n"
                              "setpref KEY_MONEY_GOLD 700\n"
                              "quit\n");
  ASSERT_EQ(first.status, 0);
  ASSERT_GE(first.lines.size(), 7u);
  const int expected[] = {1, 1, 0, 0, 0, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(first.lines[i]["value"], expected[i]) << i;
  // The catalog and level 0 were found; nothing on the way complained about them.
  for (const auto& line : first.lines[6]["log"]) {
    std::string l = line.get<std::string>();
    EXPECT_EQ(l.find("catalog"), std::string::npos) << l;
    EXPECT_EQ(l.find("level 0"), std::string::npos) << l;
  }
  EXPECT_FALSE(std::filesystem::exists(install.dataDir / "datalevel_9"));

  ScriptRun second =
      RunScript(install, "frames 10\npref KEY_MONEY_GOLD\npref KEY_OPENGAME\nquit\n");
  ASSERT_EQ(second.status, 0);
  ASSERT_GE(second.lines.size(), 2u);
  EXPECT_EQ(second.lines[0]["value"], 700);
  EXPECT_EQ(second.lines[1]["value"], 1);
}
