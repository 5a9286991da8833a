// End to end: the velotunnel binary, headless, on a fresh data folder and a temporary assets
// folder, driven by automation scripts the way a player goes. A crash opens the continue offer
// counting down; declining leads to the end-game screen, Replay puts the run back at its start.
// A clean run reaches the finish screen; no thanks leads to the end-game screen, whose bonus is
// credited, and Home returns to the menu. A game killed on the finish screen keeps the run.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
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

// The game killed (SIGKILL, as when the window is closed from outside or the phone kills the app)
// while the finish screen waits for the player's choice: the run is saved all the same, its best
// stars and its end-game gold, in the SQLite file the next launch reads. The bot plays the demo's
// first song, as a player would.
TEST_F(ResultsScript, KilledOnTheFinishScreenTheRunIsKept) {
  contentkit::Install install{3};
  install.prefs->SetInt("KEY_OPENGAME", 1);  // not a first launch: nothing is reset
  install.prefs->SetInt("KEY_RATE", 1);
  install.prefs->SetInt("KEY_LEVEL0", 1);
  install.prefs->SetInt("KEY_MONEY_GOLD", 700);
  install.prefs->SetInt("KEY_LEVEL_SELECTED", 2);
  install.prefs.reset();
  vt::Services::Reset();
  const std::string script = install.root.File("finish_kill.txt");
  std::ofstream(script) << "until SceneFinish.ButtonNoThank active timeout 300\n"
                           "active SceneFinish\n"
                           "seconds 600\n";
  const char* buildDir = std::getenv("VT_BUILD_DIR");
  const std::string demoAssets = std::string(buildDir ? buildDir : ".") + "/assets";
  gamerunner::GameProcess game({"--headless", "--ads", "offline", "--data-dir",
                                install.dataDir.string(), "--assets", demoAssets, "--script",
                                script, "--play-level", "0", "--autoplay"});
  ASSERT_TRUE(game.started());
  nlohmann::json line, result;
  bool panelShown = false;
  while (!panelShown && game.NextJson(line)) {
    if (line.contains("autoplay")) result = line["autoplay"];
    panelShown = line.value("active", false);
  }
  ASSERT_TRUE(panelShown) << "the finish screen never showed";
  const int status = game.Kill();
  ASSERT_TRUE(WIFSIGNALED(status)) << "the game was not running any more";
  ASSERT_EQ(result.value("result", ""), "finish");
  const int score = result.value("score", -1), stars = result.value("stars", -1);
  ASSERT_GT(score, 0);
  ASSERT_GT(stars, 0);

  install.Open();
  EXPECT_EQ(install.prefs->GetInt("KEY_LEVEL_STAR0", -1), stars);
  EXPECT_EQ(install.prefs->GetInt("KEY_MONEY_GOLD", -1), 700 + score / 100 + 10 * stars);
  EXPECT_EQ(install.prefs->GetInt("KEY_LEVEL_SELECTED", -1), 0);
}

}  // namespace
