// End to end: the velotunnel binary, headless, started on a data folder that an earlier session or
// a broken disk left in a bad way. A write cut short by a kill leaves a temporary that the next
// start removes; saved data that cannot be opened is no first launch: nothing is deleted, the
// player is told that progress cannot be saved (where and why), and the game plays on.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/content/ContentTestKit.h"
#include "tests/support/GameRunner.h"

namespace fs = std::filesystem;

namespace {

using gamerunner::ScriptRun;

class StartupFaults : public gamerunner::GameBinaryTest {};

const char* kAfterBoot = "until Loader.imgLoaderMenu inactive timeout 40\n";

ScriptRun RunStartup(const contentkit::Install& install, const std::string& script) {
  return gamerunner::RunScript(install, "startup_script.txt", script);
}

// The id of a process that has ended.
pid_t EndedProcess() {
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST_F(StartupFaults, TemporariesLeftByAKilledWriteAreRemovedAtStart) {
  contentkit::Install install{3};
  install.prefs->SetInt("KEY_OPENGAME", 1);  // not a first launch: no reset clears the folder
  install.WriteData("datalevel_1", {1, 2, 3});
  const std::string stale = ".datalevel_2." + std::to_string(EndedProcess()) + ".0.tmp";
  install.WriteData(stale, std::vector<uint8_t>(300000, 7));

  ScriptRun run = RunStartup(install, "frames 5\npref KEY_OPENGAME\nquit\n");
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.lines.size(), 1u);
  EXPECT_EQ(run.lines[0]["value"], 1);
  EXPECT_FALSE(fs::exists(install.dataDir / stale));
  EXPECT_TRUE(fs::exists(install.dataDir / "datalevel_1"));
}

TEST_F(StartupFaults, SavedDataThatCannotBeOpenedDeletesNothingAndTellsThePlayer) {
  enum class Fault { PrefsIsAFile, DatabaseIsAFolder, DataFolderIsAFile };
  struct Case {
    const char* name;
    Fault fault;
    const char* where;   // the path the message names, under the data folder
    const char* reason;  // a piece of the reason it gives
  };
  const Case cases[] = {
      {"a file where the prefs folder should be", Fault::PrefsIsAFile, "/prefs", "not a folder"},
      {"a folder where the database should be", Fault::DatabaseIsAFolder, "/prefs/prefs.db",
       "unable to open"},
      {"a file where the data folder should be", Fault::DataFolderIsAFile, "", "not a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    contentkit::Install install{3};
    install.prefs.reset();
    vt::Services::Reset();
    const fs::path data = install.dataDir;
    fs::remove_all(data / "prefs");
    switch (c.fault) {
      case Fault::PrefsIsAFile:
        std::ofstream(data / "prefs") << "not a folder";
        break;
      case Fault::DatabaseIsAFolder:
        fs::create_directories(data / "prefs" / "prefs.db");
        break;
      case Fault::DataFolderIsAFile:
        fs::remove_all(data);
        std::ofstream(data) << "not a folder";
        break;
    }
    const bool hasCache = c.fault != Fault::DataFolderIsAFile;
    if (hasCache) install.WriteData("datalevel_2", {1, 2, 3});

    ScriptRun run = RunStartup(install, std::string(kAfterBoot) +
                                            "active DataManager.PanelNotSaved\n"
                                            "text DataManager.txtNotSaved\n"
                                            "pref KEY_LEVEL0\n"
                                            "click DataManager.ButtonNotSaved\n"
                                            "active DataManager.PanelNotSaved\n"
                                            "click GameMenuManager.ButtonMenuTop(1)\n"
                                            "quit\n");
    ASSERT_EQ(run.status, 0) << run.lines.size();
    ASSERT_EQ(run.lines.size(), 4u);
    EXPECT_EQ(run.lines[0]["active"], true);
    std::string text = run.lines[1]["text"];
    EXPECT_NE(text.find("cannot be saved"), std::string::npos) << text;
    EXPECT_NE(text.find((data.string() + c.where)), std::string::npos) << text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    EXPECT_EQ(run.lines[2]["value"], 1);  // the first song is playable all the same
    EXPECT_EQ(run.lines[3]["active"], false);
    // Nothing was deleted: not the cached level, not the file in the way.
    if (hasCache) {
      EXPECT_TRUE(fs::exists(data / "datalevel_2"));
    }
    if (c.fault == Fault::PrefsIsAFile) {
      EXPECT_TRUE(fs::is_regular_file(data / "prefs"));
    }
    if (c.fault == Fault::DatabaseIsAFolder) {
      EXPECT_TRUE(fs::is_directory(data / "prefs" / "prefs.db"));
    }
    if (c.fault == Fault::DataFolderIsAFile) {
      EXPECT_TRUE(fs::is_regular_file(data));
    }
  }
}

// Saved data the game may read but not write (a read-only folder): the same notice, and the file
// keeps the progress it had. As root the game is started as "nobody", for whom the folder is
// read-only; otherwise the folder's write permission is taken away.
TEST_F(StartupFaults, ReadOnlySavedDataIsNotOverwrittenAndThePlayerIsTold) {
  contentkit::Install install{3};
  install.prefs->SetInt("KEY_OPENGAME", 7);  // another version: a reset would wipe the gold
  install.prefs->SetInt("KEY_MONEY_GOLD", 900);
  install.prefs.reset();
  vt::Services::Reset();
  install.WriteData("datalevel_2", {1, 2, 3});
  const fs::path prefsDir = install.dataDir / "prefs";
  const std::string script = install.root.File("readonly_script.txt");
  std::ofstream(script) << kAfterBoot << "active DataManager.PanelNotSaved\n"
                        << "text DataManager.txtNotSaved\n"
                        << "pref KEY_MONEY_GOLD\n"
                        << "text DataManager.tmpMoneyGold\n"
                        << "quit\n";
  const bool root = ::geteuid() == 0;
  std::string prefix;
  if (root) {
    // Everything readable (and the folders passable) for nobody; nothing writable.
    for (const fs::path& p : {install.root.path(), install.dataDir, prefsDir, install.assetsDir})
      fs::permissions(p, fs::perms(0755));
    prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  } else {
    fs::permissions(prefsDir, fs::perms(0555));
    fs::permissions(install.dataDir, fs::perms(0555));
  }
  gamerunner::CommandRun out = gamerunner::RunCommand(
      prefix + "'" + gamerunner::GameBinary().string() + "' --headless --ads offline --data-dir '" +
      install.dataDir.string() + "' --assets '" + install.assetsDir.string() + "' --script '" +
      script + "' 2>/dev/null");
  if (!root) {
    fs::permissions(install.dataDir, fs::perms(0755));
    fs::permissions(prefsDir, fs::perms(0755));
  }
  ASSERT_TRUE(out.started);
  EXPECT_EQ(gamerunner::ExitStatus(out.raw), 0) << out.out;
  std::vector<nlohmann::json> lines = gamerunner::JsonLines(out.out);
  ASSERT_EQ(lines.size(), 4u) << out.out;
  EXPECT_EQ(lines[0]["active"], true);
  std::string text = lines[1]["text"];
  EXPECT_NE(text.find((prefsDir / "prefs.db").string()), std::string::npos) << text;
  EXPECT_NE(text.find("readonly"), std::string::npos) << text;
  // The progress the file holds is shown, not a first launch's.
  EXPECT_EQ(lines[2]["value"], 900);
  EXPECT_EQ(lines[3]["text"], "900") << lines[3];
  EXPECT_TRUE(fs::exists(install.dataDir / "datalevel_2"));
  install.Open();
  EXPECT_EQ(install.prefs->GetInt("KEY_MONEY_GOLD"), 900);
  EXPECT_EQ(install.prefs->GetInt("KEY_OPENGAME"), 7);
}

}  // namespace
