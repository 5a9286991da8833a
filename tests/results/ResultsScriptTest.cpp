// End to end: the velotunnel binary, headless, on a fresh data folder and a temporary assets
// folder, driven by automation scripts the way a player goes. A crash opens the continue offer
// counting down; declining leads to the end-game screen, Replay puts the run back at its start.
// A clean run reaches the finish screen; no thanks leads to the end-game screen, whose bonus is
// credited, and Home returns to the menu.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/content/ContentTestKit.h"
#include "tests/support/GameRunner.h"

namespace {

using gamerunner::ScriptRun;

ScriptRun RunScript(const contentkit::Install& install, const std::string& script) {
  return gamerunner::RunScript(install, "results_script.txt", script, "--play-level 0");
}

// Level 0's chart: glass panes, then rows with an obstacle in the middle lane, where a car that
// is never steered meets it.
std::string CrashChart() {
  vt::format::Chart chart;
  for (int i = 1; i <= 12; ++i) chart.entries.push_back({i < 3 ? 1 : -10, i * 10.0, 0});
  return chart.ToJson();
}

const char* kStartRun =
    "until PlayerController.ButtonStart active timeout 30\n"
    "until Loader.imgLoaderPlay inactive timeout 30\n"
    "click PlayerController.ButtonStart_Click\n";

class ResultsScript : public gamerunner::GameBinaryTest {};

TEST_F(ResultsScript, CrashDeclineThenReplay) {
  contentkit::Install install{3};
  install.WriteAsset("level_0.json", CrashChart());
  ScriptRun run =
      RunScript(install, std::string(kStartRun) +
                             "until SceneContinues active timeout 120\n"
                             "text SceneContinues.txtCountCont\n"
                             "seconds 6\n"
                             "text SceneContinues.txtCountCont\n"
                             "active SceneContinues\n"
                             "click SceneContinues.ButtonClose_Click\n"
                             "until SceneEndGame active timeout 5\n"
                             "active SceneContinues\n"
                             "text SceneEndGame.txtNameSong\n"
                             "until SceneEndGame.txtGoldPlus text=<sprite=0>+0 timeout 10\n"
                             "click SceneEndGame.Replay_Click\n"
                             "until SceneEndGame inactive timeout 5\n"
                             "until Loader.imgLoaderPlay inactive timeout 5\n"
                             "active GAMEPLAY\n"
                             "active PlayerController.ButtonStart\n"
                             "quit\n");
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.lines.size(), 7u);
  EXPECT_EQ(run.lines[0]["text"], "5");
  EXPECT_EQ(run.lines[1]["text"], "0") << "the count ends on 0";
  EXPECT_EQ(run.lines[2]["active"], true) << "and the offer waits";
  EXPECT_EQ(run.lines[3]["active"], false);
  EXPECT_EQ(run.lines[4]["text"], "Song 0");
  EXPECT_EQ(run.lines[5]["active"], true);
  EXPECT_EQ(run.lines[6]["active"], true) << "the run is back at its start";
}

TEST_F(ResultsScript, CleanRunFinishesAndHomeReturnsToTheMenu) {
  contentkit::Install install{3};
  ScriptRun run = RunScript(install, std::string(kStartRun) +
                                         "until SceneFinish active timeout 150\n"
                                         "until SceneFinish.ButtonNoThank active timeout 2\n"
                                         "text SceneFinish.txtReward\n"
                                         "click SceneFinish.ButtonNoThank_Click\n"
                                         "until SceneEndGame active timeout 5\n"
                                         "active SceneFinish\n"
                                         "seconds 3\n"
                                         "text SceneEndGame.txtGoldPlus\n"
                                         "pref KEY_MONEY_GOLD\n"
                                         "pref KEY_LEVEL_SELECTED\n"
                                         "click SceneEndGame.Home_Click\n"
                                         "until MENUGAME active timeout 5\n"
                                         "until SceneEndGame inactive timeout 5\n"
                                         "active GAMEPLAY\n"
                                         "quit\n");
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.lines.size(), 6u);
  const std::string reward = run.lines[0]["text"];
  EXPECT_EQ(reward.rfind("<sprite=2>", 0), 0u);
  EXPECT_EQ(run.lines[1]["active"], false);
  // The bonus label reads "<sprite=0>+" and the gold that the save now holds.
  const std::string bonus = run.lines[2]["text"];
  ASSERT_EQ(bonus.rfind("<sprite=0>+", 0), 0u);
  EXPECT_EQ(std::stoi(bonus.substr(11)), run.lines[3]["value"].get<int>());
  EXPECT_EQ(run.lines[4]["value"], 0);
  EXPECT_EQ(run.lines[5]["active"], false);
}

}  // namespace
