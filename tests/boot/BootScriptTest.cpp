// End to end: the velotunnel binary, headless, driven by a script on a fresh data folder and a
// temporary assets folder. The boot must run to its end, leave the first-open state in the saved
// keys, and a second launch on the same folder must keep what the first one saved.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/content/ContentTestKit.h"
#include "tests/support/GameRunner.h"

namespace {

using gamerunner::ScriptRun;

ScriptRun RunScript(const contentkit::Install& install, const std::string& script) {
  if (!std::filesystem::exists(gamerunner::GameBinary())) {
    ADD_FAILURE() << "no game binary at " << gamerunner::GameBinary();
    return ScriptRun{};
  }
  return gamerunner::RunScript(install, "script.txt", script, "", "");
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
