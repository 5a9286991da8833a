// End to end: the velotunnel binary, headless, on a fresh data folder and a temporary assets
// folder, driven by automation scripts the way a new player goes: browse the tabs, mark a
// favourite, then with 500 gold unlock a second song, which downloads from a loopback content
// server behind the loading bar and starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/GameScript.h"
#include "net/LoopbackHttpServer.h"

namespace {

using namespace gamescript;

class MenuScript : public gamerunner::GameBinaryTest {};

// The boot is over once the menu cover has been lifted.
const char* kAfterBoot = "until Loader.imgLoaderMenu inactive timeout 40\n";

TEST_F(MenuScript, BrowseTabsMarkAFavouriteAndUnlockASongWithGold) {
  contentkit::Install install{4};
  LoopbackHttpServer server;
  TestResponse level;
  std::vector<uint8_t> bytes = contentkit::LevelFile(install.root, 1, 2.0, contentkit::Chart(6));
  ASSERT_FALSE(bytes.empty());
  level.body.assign(bytes.begin(), bytes.end());
  server.Route("/datalevel_1", level);

  ScriptRun run = RunScript(install, "--content-url " + server.Url("/"),
                            std::string(kAfterBoot) +
                                "click GameMenuManager.ButtonMenuTop(1)\n"
                                "active GameMenuManager.lstLevel[0]\n"  // song 0 has no tag
                                "active GameMenuManager.lstLevel[1]\n"  // song 1 is new
                                "click GameMenuManager.ButtonMenuTop(0)\n"
                                "click GameMenuManager.lstInfoLevel[2].ButtonFAV_Click\n"
                                "pref KEY_LEVEL_FAV2\n"
                                "click GameMenuManager.ButtonMenuTop(3)\n"
                                "active GameMenuManager.lstLevel[2]\n"
                                "active GameMenuManager.lstLevel[1]\n"
                                "click GameMenuManager.ButtonMenuTop(0)\n"
                                "setpref KEY_MONEY_GOLD 500\n"
                                "click GameMenuManager.lstInfoLevel[1].Button_Gold_Click\n"
                                "pref KEY_MONEY_GOLD\n"
                                "pref KEY_LEVEL1\n"
                                "until GAMEPLAY active timeout 5\n"
                                "until Loader.txtLoading text=Complete! timeout 30\n"
                                "active MENUGAME\n"
                                "log\n"
                                "quit\n");
  ASSERT_EQ(run.status, 0) << Errors(run);
  ASSERT_EQ(run.lines.size(), 9u) << Errors(run);
  EXPECT_EQ(run.lines[0]["active"], false);
  EXPECT_EQ(run.lines[1]["active"], true);
  EXPECT_EQ(run.lines[2]["value"], 1);
  EXPECT_EQ(run.lines[3]["active"], true);
  EXPECT_EQ(run.lines[4]["active"], false);
  EXPECT_EQ(run.lines[5]["value"], 0);  // the price is paid
  EXPECT_EQ(run.lines[6]["value"], 1);  // and the song unlocked
  EXPECT_EQ(run.lines[7]["active"], false);
  std::vector<std::string> log = run.lines[8]["log"].get<std::vector<std::string>>();
  EXPECT_TRUE(contentkit::LogHas(log, "lstLevelOther: 1"));  // the new tab, then the favourites
  EXPECT_EQ(server.Hits("/datalevel_1"), 1);
}

}  // namespace

namespace {

// Regression: a song unlocked by a rewarded ad whose download then fails kept the locked
// picture in its star label beside the PLAY button, through tab changes, since only a run's
// end refreshed the card.
TEST_F(MenuScript, AnAdUnlockFollowedByAFailedDownloadLeavesTheCardUnlocked) {
  contentkit::Install install{4};
  const std::string deadServer =
      "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::UnusedPort()) + "/";
  const std::string card = "GameMenuManager.lstInfoLevel[2].";
  // The seeded network presents an app-open ad over the boot and fills the rewarded ad.
  ScriptRun run =
      gamerunner::RunScript(install, "game_script.txt",
                            "until AdsManager active timeout 5\n"
                            "seconds 2\n"
                            "ads close\n" +
                                std::string(kAfterBoot) + "seconds 3\n" + "text " + card +
                                "BESTSTAR\n" + "click " + card + "Button_Ads_Click\n" +
                                "frames 10\n"
                                "ads reward\n"
                                "frames 10\n"
                                "ads close\n"
                                "until AssetBundler.ButtonBack active timeout 30\n"
                                "click AssetBundler.ButtonBackMenu\n"
                                "until MENUGAME active timeout 5\n"
                                "seconds 1\n"
                                "click DataManager.puRate.ButtonClose\n"  // the first return to the
                                                                          // menu asks for a rating
                                "seconds 1\n"
                                "pref KEY_LEVEL2\n"
                                "text " +
                                card + "BESTSTAR\n" + "active " + card + "ButtonPlay\n" +
                                "active " + card + "LockMark\n" +
                                "click GameMenuManager.ButtonMenuTop(2)\n"
                                "click GameMenuManager.ButtonMenuTop(0)\n"
                                "text " +
                                card + "BESTSTAR\n" + "quit\n",
                            "--content-url " + deadServer, "--ads online --seed 3 ");
  ASSERT_EQ(run.status, 0) << Errors(run);
  ASSERT_EQ(run.lines.size(), 6u) << Errors(run);
  EXPECT_EQ(run.lines[0]["text"], "<sprite=4>");  // locked: the locked picture
  EXPECT_EQ(run.lines[1]["value"], 1);
  EXPECT_EQ(run.lines[2]["text"], "<sprite=0>");  // unlocked, no stars yet
  EXPECT_EQ(run.lines[3]["active"], true);
  EXPECT_EQ(run.lines[4]["active"], false);
  EXPECT_EQ(run.lines[5]["text"], "<sprite=0>");
}

}  // namespace
