// DataManager's changes of several keys, each cut short by a kill at every disk operation it
// makes: a child process runs the change on the real SQLite store and dies just before its N-th
// write or sync (N = 1, 2, ... until the change completes). Whatever N, the store must then hold
// either the state before the change or the state after it, never a mix (gold paid for a song that
// stayed locked, a reset half done).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "content/DataManager.h"
#include "platform/engine/Engine.h"
#include "platform/widgets/Label.h"
#include "scene/LayerWiring.h"
#include "storage/KillingVfs.h"
#include "tests/content/ContentTestKit.h"
#include "ui/InfoLevel.h"

using contentkit::Install;
using vt::DataFolder;
using vt::KeyValueStore;
using vt::SqliteKeyValueStore;

namespace {

struct AtomicChange {
  const char* name;
  std::function<void(KeyValueStore&)> prepare;   // the saved state before the change
  std::function<void()> act;                     // the change, as the game makes it
  std::function<bool(KeyValueStore&)> isBefore;  // the store holds the state before
  std::function<bool(KeyValueStore&)> isAfter;   // the store holds the state after
};

// The version keys of this build, so that a launch itself writes nothing.
void CurrentVersions(KeyValueStore& s) {
  s.SetInt("KEY_OPENGAME", 1);
  s.SetInt("KEY_RATE", 1);
  s.SetInt("KEY_LEVEL0", 1);
}

// One launch: an engine with a DataManager, as the play scene makes it.
struct Launch {
  vt::Engine engine;
  DataManager* data = nullptr;
  Launch() {
    vt::GameObject* obj = engine.CreateObject("DataManager");
    data = obj->AddComponent<DataManager>();
    WireDataManager(*data);
    data->tmpMoneyGold = engine.CreateObject("gold", obj)->AddComponent<vt::Label>();
    data->tmpMoneyGold_EG = engine.CreateObject("goldEG", obj)->AddComponent<vt::Label>();
    engine.Step(vt::Engine::kHeadlessStep);
  }
};

const AtomicChange kChanges[] = {
    {"gold unlock of a song from its card",
     [](KeyValueStore& s) {
       CurrentVersions(s);
       s.SetInt("KEY_MONEY_GOLD", 700);
     },
     [] {
       Launch app;
       vt::GameObject* card = app.engine.CreateObject("card");
       InfoLevel* info = card->AddComponent<InfoLevel>();
       WireSongCard(*info);
       info->idLevel = 3;
       info->Button_Gold_Click();
     },
     [](KeyValueStore& s) {
       return s.GetInt("KEY_MONEY_GOLD") == 700 && s.GetInt("KEY_LEVEL3") == 0;
     },
     [](KeyValueStore& s) {
       return s.GetInt("KEY_MONEY_GOLD") == 200 && s.GetInt("KEY_LEVEL3") == 1;
     }},
    {"end of a run: selected level and best stars",
     [](KeyValueStore& s) {
       CurrentVersions(s);
       s.SetInt("KEY_LEVEL_SELECTED", 1);
       s.SetInt("KEY_LEVEL_STAR4", 1);
     },
     [] {
       Launch app;
       app.data->SetDataEndGame(4, 3);
     },
     [](KeyValueStore& s) {
       return s.GetInt("KEY_LEVEL_SELECTED") == 1 && s.GetInt("KEY_LEVEL_STAR4") == 1;
     },
     [](KeyValueStore& s) {
       return s.GetInt("KEY_LEVEL_SELECTED") == 4 && s.GetInt("KEY_LEVEL_STAR4") == 3;
     }},
    {"finish of a run: selected level, best stars and gold",
     [](KeyValueStore& s) {
       CurrentVersions(s);
       s.SetInt("KEY_LEVEL_SELECTED", 1);
       s.SetInt("KEY_LEVEL_STAR4", 1);
       s.SetInt("KEY_MONEY_GOLD", 700);
     },
     [] {
       Launch app;
       app.data->SetDataFinish(4, 3, 68);
     },
     [](KeyValueStore& s) {
       return s.GetInt("KEY_LEVEL_SELECTED") == 1 && s.GetInt("KEY_LEVEL_STAR4") == 1 &&
              s.GetInt("KEY_MONEY_GOLD") == 700;
     },
     [](KeyValueStore& s) {
       return s.GetInt("KEY_LEVEL_SELECTED") == 4 && s.GetInt("KEY_LEVEL_STAR4") == 3 &&
              s.GetInt("KEY_MONEY_GOLD") == 768;
     }},
    {"rating popup: counter restart and next threshold",
     [](KeyValueStore& s) {
       CurrentVersions(s);
       s.SetInt("KEY_RATE_COUNT", 4);
       s.SetInt("KEY_RATE_SHOW", 4);
     },
     [] {
       Launch app;
       app.data->CheckShowRate();
     },
     [](KeyValueStore& s) {
       return s.GetInt("KEY_RATE_COUNT") == 4 && s.GetInt("KEY_RATE_SHOW") == 4;
     },
     [](KeyValueStore& s) {
       return s.GetInt("KEY_RATE_COUNT") == 0 && s.GetInt("KEY_RATE_SHOW") == 6;
     }},
    {"first-open reset of another version's data",
     [](KeyValueStore& s) {
       s.SetInt("KEY_OPENGAME", 7);
       s.SetInt("KEY_RATE", 1);
       s.SetInt("KEY_MONEY_GOLD", 900);
       s.SetInt("KEY_LEVEL5", 1);
       s.SetInt("KEY_LEVEL_SELECTED", 5);
     },
     [] { Launch app; },
     [](KeyValueStore& s) {
       return s.GetInt("KEY_OPENGAME") == 7 && s.GetInt("KEY_MONEY_GOLD") == 900 &&
              s.GetInt("KEY_LEVEL5") == 1 && s.GetInt("KEY_LEVEL_SELECTED") == 5 &&
              s.GetInt("KEY_LEVEL0") == 0;
     },
     [](KeyValueStore& s) {
       return s.GetInt("KEY_OPENGAME") == 1 && s.GetInt("KEY_MONEY_GOLD") == 0 &&
              !s.HasKey("KEY_LEVEL5") && s.GetInt("KEY_LEVEL_SELECTED") == 0 &&
              s.GetInt("KEY_LEVEL0") == 1;
     }},
};

// Runs `act` in a child that dies before its n-th disk operation. True when the child was killed,
// false when the change completed first.
bool RunKilledAt(Install& install, const AtomicChange& change, int n) {
  install.prefs.reset();
  vt::Services::Reset();
  pid_t child = ::fork();
  if (child < 0) ADD_FAILURE() << "fork failed";
  if (child == 0) {
    killingvfs::Install();
    DataFolder folder(install.dataDir);
    auto store = SqliteKeyValueStore::OpenForDataFolder(folder);
    vt::Services::prefs = store.get();
    vt::Services::dataFolder = &folder;
    killingvfs::Arm(n);
    change.act();
    killingvfs::Disarm();
    ::_exit(0);  // no destructors, no exit hooks: what is on disk now is what counts
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  install.Open();
  if (WIFSIGNALED(status)) {
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    return true;
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  return false;
}

TEST(DataManagerKill, EveryChangeOfSeveralKeysIsSavedWholeOrNotAtAll) {
  for (const AtomicChange& change : kChanges) {
    SCOPED_TRACE(change.name);
    int kills = 0;
    bool completed = false;
    for (int n = 1; n <= 200 && !completed; ++n) {
      Install install;
      change.prepare(*install.prefs);
      ASSERT_TRUE(change.isBefore(*install.prefs));
      completed = !RunKilledAt(install, change, n);
      KeyValueStore& s = *install.prefs;
      if (completed) {
        EXPECT_TRUE(change.isAfter(s)) << "the change did not complete";
      } else {
        ++kills;
        EXPECT_TRUE(change.isBefore(s) || change.isAfter(s))
            << "killed before disk operation " << n << ": a mix of old and new state";
      }
    }
    EXPECT_TRUE(completed) << "the change never completed";
    // The change really touches the disk, so the kills did land inside it.
    EXPECT_GE(kills, 1);
  }
}

}  // namespace
