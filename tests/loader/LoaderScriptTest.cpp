// End to end: the velotunnel binary, headless, on a fresh data folder and a temporary assets
// folder, driven by automation scripts. The developer start (--play-level) goes the player's way
// through the loader; a level whose download fails ends on the back button, which takes the
// player to the menu and counts one return for the rating popup.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "net/LoopbackHttpServer.h"
#include "tests/content/ContentTestKit.h"
#include "tests/support/GameRunner.h"

namespace {

using gamerunner::ScriptRun;

ScriptRun RunScript(const contentkit::Install& install, const std::string& args,
                    const std::string& script) {
  return gamerunner::RunScript(install, "loader_script.txt", script, args);
}

class LoaderScript : public gamerunner::GameBinaryTest {};

TEST_F(LoaderScript, DeveloperStartRunsTheLoadAndUncoversTheGameplay) {
  contentkit::Install install{3};
  ScriptRun run = RunScript(install, "--play-level 0",
                            "until GAMEPLAY active timeout 30\n"
                            "active MENUGAME\n"
                            "active Loader.imgLoaderPlay\n"
                            "until Loader.imgLoaderPlay inactive timeout 10\n"
                            "active GAMEPLAY\n"
                            "quit\n");
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.lines.size(), 3u);
  EXPECT_EQ(run.lines[0]["active"], false);  // the menu group went away with the switch
  EXPECT_EQ(run.lines[1]["active"], true);   // the gameplay stays covered while it loads
  EXPECT_EQ(run.lines[2]["active"], true);
}

TEST_F(LoaderScript, FailedDownloadGoesBackToTheMenuAndCountsOneReturn) {
  contentkit::Install install{3};
  const std::string url =
      "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::UnusedPort()) + "/";
  ScriptRun run = RunScript(install, "--play-level 1 --content-url " + url,
                            "until AssetBundler.ButtonBack active timeout 30\n"
                            "click AssetBundler.ButtonBackMenu\n"
                            "until MENUGAME active timeout 5\n"
                            "seconds 0.5\n"
                            "active GAMEPLAY\n"
                            "active Loader.imgLoaderMenu\n"
                            "pref KEY_RATE_SHOW\n"
                            "pref KEY_RATE_COUNT\n"
                            "quit\n");
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.lines.size(), 4u);
  EXPECT_EQ(run.lines[0]["active"], false);
  EXPECT_EQ(run.lines[1]["active"], false);  // the menu cover is lifted
  // From the first-open counters (count 0, show 0) one return shows the popup and moves the
  // next one two returns away; a second return would have counted 1.
  EXPECT_EQ(run.lines[2]["value"], 2);
  EXPECT_EQ(run.lines[3]["value"], 0);
}

}  // namespace
