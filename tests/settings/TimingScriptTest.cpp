// End to end: the timing panel measures taps the way the run will meet them. Two audio tests
// through the velotunnel binary, the second tapping five frames later than the first, save
// offsets five frames apart; the visual test and the slider save theirs; the values are there in
// the next launch.
#include <gtest/gtest.h>

#include <string>

#include "menu/GameScript.h"

namespace {

using namespace gamescript;

// Taps (Space) on the sixteen counted beats of a test started by `start`, `late` frames after
// each beat; a beat is 36 frames and the first counted one 204 frames into the track.
std::string TapTest(const std::string& start, int late) {
  std::string s = "click " + start + "\nframes " + std::to_string(200 + late) + "\n";
  for (int k = 0; k < 16; ++k) s += "key space\nframes 36\n";
  return s + "seconds 1.5\n";
}

TEST(TimingScript, TapsSetTheOffsetsAndTheyAreSaved) {
  if (!std::filesystem::exists(GameBinary()))
    GTEST_SKIP() << "no game binary at " << GameBinary() << " (build the velotunnel target)";
  contentkit::Install install{2};
  const std::string open =
      "until Loader.imgLoaderMenu inactive timeout 40\n"
      "click SettingManager.ShowPopup_Click\n"
      "seconds 0.3\n"
      "click SettingManager.ButtonTiming\n"
      "seconds 0.3\n";
  ScriptRun first = RunScript(
      install, "",
      open + TapTest("TimingCalibration.StartAudioTest", 0) + "pref AudioOffsetMs\n" +
          TapTest("TimingCalibration.StartAudioTest", 5) + "pref AudioOffsetMs\n" +
          "text TimingCalibration.txtAudio\n" + TapTest("TimingCalibration.StartVisualTest", 2) +
          "pref VisualOffsetMs\n" + "click TimingCalibration.AudioPlus\nframes 2\n" +
          "pref AudioOffsetMs\n" + "click TimingCalibration.Close\nframes 2\nquit\n");
  ASSERT_EQ(first.status, 0) << Errors(first);
  ASSERT_EQ(first.lines.size(), 5u) << Errors(first);
  const int a = first.lines[0]["value"], b = first.lines[1]["value"];
  // Whatever the pipeline adds (a key reaches the game a frame after it is sent, the track starts
  // a frame after its button) is the same in both tests: the difference is the taps' own.
  EXPECT_NEAR(b - a, 83, 1);
  EXPECT_LE(std::abs(a), 60);
  EXPECT_EQ(first.lines[2]["text"],
            "AUDIO OFFSET  " + std::string(b > 0 ? "+" : "") + std::to_string(b) + " ms");
  const int v = first.lines[3]["value"];
  EXPECT_NEAR(v - a, 33, 1);
  EXPECT_EQ(first.lines[4]["value"], b + 5);

  ScriptRun second = RunScript(install, "", "pref AudioOffsetMs\npref VisualOffsetMs\nquit\n");
  ASSERT_EQ(second.status, 0) << Errors(second);
  ASSERT_EQ(second.lines.size(), 2u);
  EXPECT_EQ(second.lines[0]["value"], b + 5);
  EXPECT_EQ(second.lines[1]["value"], v);
}

TEST(TimingScript, StrayTapsLeaveTheOffsetAlone) {
  if (!std::filesystem::exists(GameBinary()))
    GTEST_SKIP() << "no game binary at " << GameBinary() << " (build the velotunnel target)";
  contentkit::Install install{2};
  // Taps halfway between the beats: no answer, nothing saved.
  ScriptRun run = RunScript(install, "",
                            "until Loader.imgLoaderMenu inactive timeout 40\n"
                            "click SettingManager.ShowPopup_Click\nseconds 0.3\n"
                            "click SettingManager.ButtonTiming\nseconds 0.3\n" +
                                TapTest("TimingCalibration.StartAudioTest", 18) +
                                "text TimingCalibration.txtStatus\npref AudioOffsetMs\nquit\n");
  ASSERT_EQ(run.status, 0) << Errors(run);
  ASSERT_EQ(run.lines.size(), 2u) << Errors(run);
  EXPECT_EQ(run.lines[0]["text"], "Not enough taps on the beat: try again");
  EXPECT_EQ(run.lines[1]["value"], 0);
}

}  // namespace
