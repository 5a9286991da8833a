// End to end: long frames (--hitch) on a fast chart. The car, never steered, stays in the middle
// lane; it must collect the same balls and crash on the same obstacle whether the frames last
// 1/60 s or up to 300 ms, when the track moves tens of units in one frame. And the bot, steering
// through every demo song, must end each with the same result, score and stars at 1/60 s, 1/30 s,
// 50 ms and 250 ms every third frame: the game is simulated in the same steps whatever the frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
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

struct BotRun {
  int status = -1;
  nlohmann::json result;  // the bot's report: result, score, stars
};

// The bot plays demo song `level` to its end, from the built assets and content folder.
BotRun PlayDemoSong(const std::filesystem::path& build, int level, const std::string& frames) {
  testaudio::TempDir data;
  gamerunner::CommandRun out = gamerunner::RunCommand(
      "'" + gamerunner::GameBinary().string() + "' --headless --ads offline --data-dir '" +
      data.path().string() + "' --assets '" + (build / "assets").string() + "' --content-dir '" +
      (build / "content").string() + "' --autoplay --play-level " + std::to_string(level) + " " +
      frames + " 2>/dev/null");
  BotRun run;
  run.status = gamerunner::ExitStatus(out.raw);
  for (const nlohmann::json& line : gamerunner::JsonLines(out.out))
    if (line.is_object() && line.contains("autoplay")) run.result = line["autoplay"];
  return run;
}

TEST_F(LongFramesScript, TheBotEndsEveryDemoSongAlikeWhateverTheFrames) {
  const char* buildDir = std::getenv("VT_BUILD_DIR");
  const std::filesystem::path build(buildDir ? buildDir : ".");
  std::ifstream catalogFile(build / "assets" / "catalog.json");
  if (!catalogFile) GTEST_SKIP() << "the demo content is not built (VT_BUILD_CONTENT=OFF)";
  const nlohmann::json catalog = nlohmann::json::parse(catalogFile, nullptr, false);
  ASSERT_TRUE(catalog.contains("Level"));
  const int songs = static_cast<int>(catalog["Level"].size());
  ASSERT_GT(songs, 0);

  const std::vector<std::string> frames = {"", "--frame-rate 30", "--hitch 50", "--hitch 250/3"};
  // Four games at a time: each song's runs in one task.
  std::vector<std::vector<BotRun>> runs(songs);
  std::vector<std::future<void>> busy;
  for (int level = 0; level < songs; ++level) {
    if (busy.size() == 4) {
      busy.front().get();
      busy.erase(busy.begin());
    }
    busy.push_back(std::async(std::launch::async, [&, level] {
      for (const std::string& f : frames) runs[level].push_back(PlayDemoSong(build, level, f));
    }));
  }
  for (auto& b : busy) b.get();

  for (int level = 0; level < songs; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const BotRun& exact = runs[level][0];
    ASSERT_EQ(exact.status, 0);
    ASSERT_TRUE(exact.result.contains("score")) << "the bot reported no run";
    EXPECT_GT(exact.result["score"].get<int>(), 0);
    for (std::size_t i = 1; i < frames.size(); ++i) {
      SCOPED_TRACE(frames[i]);
      const BotRun& other = runs[level][i];
      EXPECT_EQ(other.status, 0);
      EXPECT_EQ(other.result.value("result", ""), exact.result["result"]);
      EXPECT_EQ(other.result.value("score", -1), exact.result["score"]);
      EXPECT_EQ(other.result.value("stars", -1), exact.result["stars"]);
    }
  }
}

}  // namespace
