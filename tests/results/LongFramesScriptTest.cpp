// End to end: long frames (--hitch) on a fast chart. The car, never steered, stays in the middle
// lane; it must collect the same balls and crash on the same obstacle whether the frames last
// 1/60 s or up to 300 ms, when the track moves tens of units in one frame.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/content/ContentTestKit.h"
#include "tests/support/GameRunner.h"

namespace {

using gamerunner::ScriptRun;

// Rows 80 units apart at sizeball 8 (80 units a second): balls in and beside the middle lane,
// side obstacles the car passes, then a middle obstacle at row 14 and another at row 22, with
// balls between and after them, so that passing through an obstacle shows in the score.
std::string FastChart() {
  const int types[] = {1,   13, 14, 3,  13, -11, 13, 12, 3,   13, -12, 5,  13,
                       -10, 13, 3,  13, 5,  13,  3,  13, -10, 13, 13,  13, 13};
  std::string s = "{\"ListNote\":[{\"type\":0,\"ypos\":0,\"typeothermap\":0}";
  int i = 0;
  for (int t : types) {
    ++i;
    s += ",{\"type\":" + std::to_string(t) + ",\"ypos\":" + std::to_string(i * 10) +
         ",\"typeothermap\":0}";
  }
  return s + "]}";
}

std::string FastCatalog(double timesong) {
  std::string s = "{\"Level\":[";
  for (int i = 0; i < 3; ++i)
    s += std::string(i ? "," : "") + "{\"id\":" + std::to_string(i) + ",\"name\":\"Song " +
         std::to_string(i) + "\",\"singer\":\"Band\",\"timesong\":" + std::to_string(timesong) +
         ",\"status\":0,\"sizeball\":8}";
  return s + "]}";
}

struct RunResult {
  int status = -1;
  std::string score;
  bool crashed = false;
};

RunResult RunWithFrames(const std::string& hitch) {
  contentkit::Install install{3};
  install.WriteAsset("catalog.json", FastCatalog(26.0));
  install.WriteAsset("level_0.json", FastChart());
  ScriptRun run = gamerunner::RunScript(
      install, "long_frames.txt",
      "until PlayerController.ButtonStart active timeout 30\n"
      "until Loader.imgLoaderPlay inactive timeout 30\n"
      "click PlayerController.ButtonStart_Click\n"
      "until SceneContinues active timeout 60\n"
      "text GamePlayManager.txtScore_OG\n"
      "active SceneContinues\n"
      "quit\n",
      "--play-level 0" + (hitch.empty() ? std::string() : " --hitch " + hitch));
  RunResult r;
  r.status = run.status;
  if (run.lines.size() == 2) {
    r.score = run.lines[0].value("text", "");
    r.crashed = run.lines[1].value("active", false);
  }
  return r;
}

class LongFramesScript : public gamerunner::GameBinaryTest {};

TEST_F(LongFramesScript, LongFramesCollectAndCrashAsExactFramesDo) {
  const RunResult exact = RunWithFrames("");
  ASSERT_EQ(exact.status, 0);
  ASSERT_TRUE(exact.crashed);
  ASSERT_NE(exact.score, "");
  ASSERT_NE(exact.score, "<sprite=1>0") << "the run collected nothing before its crash";
  for (const char* hitch : {"100", "300", "250/3"}) {
    SCOPED_TRACE(std::string("--hitch ") + hitch);
    const RunResult slow = RunWithFrames(hitch);
    EXPECT_EQ(slow.status, 0);
    EXPECT_TRUE(slow.crashed);
    EXPECT_EQ(slow.score, exact.score);
  }
}

}  // namespace
