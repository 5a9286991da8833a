// End to end: the switches are not saved. Turned off in one launch of the velotunnel binary, all
// three are on again in the next launch on the same data folder.
#include <gtest/gtest.h>

#include <string>

#include "menu/GameScript.h"

namespace {

using namespace gamescript;

TEST(SettingsScript, EverySwitchIsOnAgainAfterARestart) {
  if (!std::filesystem::exists(GameBinary()))
    GTEST_SKIP() << "no game binary at " << GameBinary() << " (build the velotunnel target)";
  contentkit::Install install{2};
  const std::string open =
      "until Loader.imgLoaderMenu inactive timeout 40\n"
      "click SettingManager.ShowPopup_Click\n"
      "seconds 0.3\n";
  const std::string query =
      "get SettingManager.ButtonMusic sprite\n"
      "get SettingManager.ButtonSFX sprite\n"
      "get SettingManager.ButtonVibra sprite\n"
      "get MusicManager.aSource mute\n"
      "get SfxManager.aSource mute\n";
  // A phone's settings: the desktop has no vibration and hides its switch.
  ScriptRun first = RunScript(install, "--vibration on",
                              open +
                                  "click SettingManager.Button_Music\n"
                                  "click SettingManager.Button_SFX\n"
                                  "click SettingManager.Button_Vibation\n" +
                                  query + "quit\n");
  ASSERT_EQ(first.status, 0) << Errors(first);
  ASSERT_EQ(first.lines.size(), 5u) << Errors(first);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(first.lines[i]["value"], "switch_off") << i;
  EXPECT_EQ(first.lines[3]["value"], true);
  EXPECT_EQ(first.lines[4]["value"], true);

  ScriptRun second = RunScript(install, "--vibration on", open + query + "quit\n");
  ASSERT_EQ(second.status, 0) << Errors(second);
  ASSERT_EQ(second.lines.size(), 5u) << Errors(second);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(second.lines[i]["value"], "switch_on") << i;
  EXPECT_EQ(second.lines[3]["value"], false);
  EXPECT_EQ(second.lines[4]["value"], false);
}

}  // namespace
