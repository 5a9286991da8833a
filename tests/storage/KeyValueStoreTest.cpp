// The key-value store contract on both backends, and the SQLite backend's durability and
// recovery with real database files.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <limits>

#include "platform/storage/DataFolder.h"
#include "platform/storage/MemoryKeyValueStore.h"
#include "platform/storage/SqliteKeyValueStore.h"
#include "storage/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// One contract suite runs against both stores through the KeyValueStore interface; the tests after
// it cover what only the SQLite store has to do. Those mostly write through one handle, let it go
// or have its process killed, and open the same path again, so the values they check came from
// disk. The helpers work on the raw files beneath the store: they damage a database and find the
// copy that was set aside.
std::string ReadWhole(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncation drops any longer old content, and the explicit length keeps null bytes. The stream is
// closed on return, so a store can open the file straight away.
void WriteWhole(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Finds set-aside databases by their name prefix. A "-wal" companion moved along with its database
// is skipped, so one damaged database counts as one copy.
std::vector<fs::path> CorruptCopies(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (name.rfind("prefs.db.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos)
      found.push_back(e.path());
  }
  return found;
}

// ---- the contract, on both backends ----

enum class Backend { Memory, Sqlite };

// Runs each TEST_P once per backend, with a new folder and an empty store every time, so no test
// sees another's keys.
class KeyValueContractTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    if (GetParam() == Backend::Memory) {
      store = std::make_unique<vt::MemoryKeyValueStore>();
    } else {
      auto sqlite = vt::SqliteKeyValueStore::Open(temp.path / "prefs.db");
      // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests can use
      // the store without a null check.
      ASSERT_NE(sqlite, nullptr);
      store = std::move(sqlite);
    }
  }
  // Must stay declared before the store: members are destroyed in reverse order, so the database
  // is closed before its folder is removed.
  TempFolder temp;
  std::unique_ptr<vt::KeyValueStore> store;
};

TEST_P(KeyValueContractTest, MissingKeysReadAsDefault) {
  EXPECT_EQ(store->GetInt("KEY_MONEY_GOLD"), 0);
  EXPECT_EQ(store->GetInt("KEY_MONEY_GOLD", -7), -7);
  // Reading with a default must not create the key, so it is still missing after two reads.
  EXPECT_FALSE(store->HasKey("KEY_MONEY_GOLD"));
}

TEST_P(KeyValueContractTest, SetReplacesAndKeysAreExactText) {
  // Keys that would break SQL written by hand, keys differing only in trailing digits, and
  // the extreme values of the range.
  const std::pair<std::string, std::int32_t> entries[] = {
      {"KEY_LEVEL1", 1},
      {"KEY_LEVEL12", 12},
      {"KEY_LEVEL", -1},
      {"it's", std::numeric_limits<std::int32_t>::max()},
      {"\"quoted\"", std::numeric_limits<std::int32_t>::min()},
      {"x'); DROP TABLE prefs; --", 5},
      {"", 9},
      {"gr\xc3\xb6\xc3\x9f"
       "e mit Leerzeichen",
       42},
      {std::string("nul\0inside", 10), 77},
  };
  for (const auto& [key, value] : entries) ASSERT_TRUE(store->SetInt(key, value)) << key;
  // Reading starts only after every entry is written, so a key that overwrote a similar one is
  // caught: KEY_LEVEL1 would read 12 instead of 1.
  for (const auto& [key, value] : entries) {
    EXPECT_EQ(store->GetInt(key), value) << key;
    EXPECT_TRUE(store->HasKey(key)) << key;
  }
  // The stored key is all ten bytes, null included. A backend that cut it at the null would return
  // 77 here.
  EXPECT_EQ(store->GetInt("nul"), 0);
  EXPECT_EQ(store->GetInt("KEY_LEVEL01"), 0);

  ASSERT_TRUE(store->SetInt("KEY_LEVEL12", 3));
  EXPECT_EQ(store->GetInt("KEY_LEVEL12"), 3);
  EXPECT_EQ(store->GetInt("KEY_LEVEL1"), 1);
}

TEST_P(KeyValueContractTest, DeleteKeyAndDeleteAll) {
  store->SetInt("a", 1);
  store->SetInt("b", 2);
  EXPECT_TRUE(store->DeleteKey("a"));
  // The result says that the key is gone, not that it was ever there.
  EXPECT_TRUE(store->DeleteKey("never-there"));
  EXPECT_FALSE(store->HasKey("a"));
  EXPECT_EQ(store->GetInt("b"), 2);

  EXPECT_TRUE(store->DeleteAll());
  EXPECT_FALSE(store->HasKey("b"));
  EXPECT_EQ(store->GetInt("b"), 0);
  // The store is still usable after the reset, as the first-open reset needs.
  EXPECT_TRUE(store->SetInt("KEY_OPENGAME", 3));
  EXPECT_EQ(store->GetInt("KEY_OPENGAME"), 3);
}

TEST_P(KeyValueContractTest, TransactionSavesAllOrNothing) {
  store->SetInt("KEY_MONEY_GOLD", 700);
  // Kept: reads inside see the change's own writes.
  EXPECT_TRUE(store->Transaction([&] {
    store->SetInt("KEY_MONEY_GOLD", store->GetInt("KEY_MONEY_GOLD") - 500);
    store->SetInt("KEY_LEVEL3", 1);
    // 700 - 500 must already read as 200 here. The change's own return value decides whether it is
    // kept, so it can judge by what it has just written.
    return store->GetInt("KEY_MONEY_GOLD") == 200 && store->GetInt("KEY_LEVEL3") == 1;
  }));
  EXPECT_EQ(store->GetInt("KEY_MONEY_GOLD"), 200);
  EXPECT_EQ(store->GetInt("KEY_LEVEL3"), 1);

  // Refused by the change itself, by a nested change, and a reset undone: nothing changes.
  EXPECT_FALSE(store->Transaction([&] {
    store->SetInt("KEY_MONEY_GOLD", 0);
    store->DeleteKey("KEY_LEVEL3");
    return false;
  }));
  EXPECT_FALSE(store->Transaction([&] {
    store->SetInt("KEY_MONEY_GOLD", 1);
    // The nested result is dropped on purpose: the refusal has to reach the outer transaction
    // without the caller passing it on.
    store->Transaction([&] {
      store->SetInt("KEY_LEVEL4", 1);
      return false;
    });
    // Returning true cannot rescue the outer change. The nested refusal discards all of it,
    // including the 1 written before the nested call.
    return true;
  }));
  EXPECT_FALSE(store->Transaction([&] {
    store->DeleteAll();
    return false;
  }));
  // Still the 200 from the kept transaction, not the 0 or 1 written by the refused ones.
  EXPECT_EQ(store->GetInt("KEY_MONEY_GOLD"), 200);
  EXPECT_EQ(store->GetInt("KEY_LEVEL3"), 1);
  EXPECT_FALSE(store->HasKey("KEY_LEVEL4"));

  // A nested change that agrees is part of the outer one.
  EXPECT_TRUE(store->Transaction([&] {
    store->SetInt("KEY_LEVEL5", 1);
    // Here SetInt's own result is the nested verdict, and the nested result becomes the outer one.
    return store->Transaction([&] { return store->SetInt("KEY_LEVEL6", 1); });
  }));
  EXPECT_EQ(store->GetInt("KEY_LEVEL5"), 1);
  EXPECT_EQ(store->GetInt("KEY_LEVEL6"), 1);
  // Plain writes work as before once a transaction has ended.
  EXPECT_TRUE(store->SetInt("KEY_LEVEL7", 1));
  EXPECT_EQ(store->GetInt("KEY_LEVEL7"), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, KeyValueContractTest,
                         ::testing::Values(Backend::Memory, Backend::Sqlite), [](const auto& info) {
                           // GoogleTest appends this to each test name, so it must be unique and
                           // free of spaces and punctuation.
                           return info.param == Backend::Memory ? "Memory" : "Sqlite";
                         });

// ---- SQLite backend ----

TEST(SqliteKeyValueStoreTest, ValuesSurviveReopening) {
  TempFolder temp;
  fs::path db = temp.path / "prefs.db";
  {
    // The inner scope closes this store before the second one opens, so nothing can be answered
    // from the first one's memory.
    auto store = vt::SqliteKeyValueStore::Open(db);
    ASSERT_NE(store, nullptr);
    store->SetInt("KEY_MONEY_GOLD", 140);
    store->SetInt("KEY_LEVEL3", 1);
    // A deletion has to reach the file just as a write does; otherwise the key would come back on
    // reopening.
    store->DeleteKey("KEY_LEVEL3");
  }
  auto store = vt::SqliteKeyValueStore::Open(db);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("KEY_MONEY_GOLD"), 140);
  EXPECT_FALSE(store->HasKey("KEY_LEVEL3"));
}

TEST(SqliteKeyValueStoreTest, SetIsDurableWhenTheProcessIsKilledRightAfter) {
  TempFolder temp;
  fs::path db = temp.path / "prefs.db";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);

  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    // Opened after the fork because an SQLite connection must not be carried from one process into
    // another.
    auto store = vt::SqliteKeyValueStore::Open(db);
    bool ok = store != nullptr;
    for (int i = 1; ok && i <= 50; ++i)
      ok = store->SetInt("KEY_MONEY_GOLD", i * 10) &&
           store->SetInt("KEY_LEVEL" + std::to_string(i), 1);
    // Sent only once every write has returned, so the kill cannot arrive before the last SetInt
    // has reported success.
    char status = ok ? 'y' : 'n';
    (void)!::write(ready[1], &status, 1);
    // Wait to be killed with the database still open: no close, no checkpoint, no exit hooks.
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char status = 0;
  ASSERT_EQ(::read(ready[0], &status, 1), 1);
  ::close(ready[0]);
  ::kill(child, SIGKILL);
  int wstatus = 0;
  ::waitpid(child, &wstatus, 0);
  // Confirms that the signal ended the child. A normal exit could have closed the database and
  // hidden a missing write.
  ASSERT_TRUE(WIFSIGNALED(wstatus));
  // Checked only now, so that a child that failed to write has still been killed and reaped.
  ASSERT_EQ(status, 'y');

  auto store = vt::SqliteKeyValueStore::Open(db);
  ASSERT_NE(store, nullptr);
  // The last of the 50 rounds wrote 50 * 10 = 500; a smaller value would mean that reported writes
  // were lost.
  EXPECT_EQ(store->GetInt("KEY_MONEY_GOLD"), 500);
  for (int i = 1; i <= 50; ++i) EXPECT_EQ(store->GetInt("KEY_LEVEL" + std::to_string(i)), 1) << i;
}

TEST(SqliteKeyValueStoreTest, TransactionSurvivesReopeningWholeOrNotAtAll) {
  TempFolder temp;
  fs::path db = temp.path / "prefs.db";
  {
    auto store = vt::SqliteKeyValueStore::Open(db);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->Transaction([&] {
      for (int i = 0; i < 30; ++i) store->SetInt("KEY_LEVEL" + std::to_string(i), 1);
      return true;
    }));
    // Runs on the same open store after the kept transaction, so the reopened file must show the
    // first change and no trace of this one.
    EXPECT_FALSE(store->Transaction([&] {
      store->SetInt("KEY_MONEY_GOLD", 9999);
      return false;
    }));
  }
  auto store = vt::SqliteKeyValueStore::Open(db);
  ASSERT_NE(store, nullptr);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(store->GetInt("KEY_LEVEL" + std::to_string(i)), 1) << i;
  EXPECT_FALSE(store->HasKey("KEY_MONEY_GOLD"));
}

TEST(SqliteKeyValueStoreTest, DamagedFileIsMovedAsideAndAFreshOneStarted) {
  // Garbage that is no database at all, and a real database whose pages after the file header
  // have been overwritten.
  enum class Damage { Garbage, OverwrittenPages };
  for (Damage damage : {Damage::Garbage, Damage::OverwrittenPages}) {
    SCOPED_TRACE(damage == Damage::Garbage ? "garbage" : "overwritten pages");
    TempFolder temp;
    fs::path db = temp.path / "prefs.db";
    if (damage == Damage::Garbage) {
      WriteWhole(db, std::string(5000, 'Z'));
    } else {
      {
        auto store = vt::SqliteKeyValueStore::Open(db);
        ASSERT_NE(store, nullptr);
        // 500 keys make the file larger than the 4096 bytes asserted below, so the damage reaches
        // beyond the first page.
        for (int i = 0; i < 500; ++i) store->SetInt("KEY_LEVEL" + std::to_string(i), i);
      }
      // Read after the inner scope has closed the store, so no open connection can write over the
      // damage.
      std::string bytes = ReadWhole(db);
      ASSERT_GT(bytes.size(), 4096u);
      // The first 100 bytes are SQLite's file header and stay intact, so the file still looks like
      // a database. Everything after them becomes a pattern: byte 100 is 0xA5 ^ 0x64 = 0xC1.
      for (std::size_t i = 100; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(0xA5 ^ (i & 0xff));
      WriteWhole(db, bytes);
    }
    // Taken before Open touches the file, so the comparison below shows that the copy was set
    // aside byte for byte.
    std::string damagedBytes = ReadWhole(db);

    auto store = vt::SqliteKeyValueStore::Open(db);
    ASSERT_NE(store, nullptr);
    // In the overwritten case this key held 7, so 0 shows that the store started empty.
    EXPECT_EQ(store->GetInt("KEY_LEVEL7"), 0);
    EXPECT_TRUE(store->SetInt("KEY_OPENGAME", 2));
    EXPECT_EQ(store->GetInt("KEY_OPENGAME"), 2);

    auto copies = CorruptCopies(temp.path);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadWhole(copies[0]), damagedBytes);

    store.reset();
    auto reopened = vt::SqliteKeyValueStore::Open(db);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetInt("KEY_OPENGAME"), 2);
    // Still one copy: the fresh database is sound, so opening it again moves nothing aside.
    EXPECT_EQ(CorruptCopies(temp.path).size(), 1u);
  }
}

TEST(SqliteKeyValueStoreTest, GameStoreLivesInPrefsSubFolderAndSurvivesTheFolderWipe) {
  TempFolder temp;
  vt::DataFolder folder(temp.path / "data");
  auto store = vt::SqliteKeyValueStore::OpenForDataFolder(folder);
  ASSERT_TRUE(fs::exists(temp.path / "data" / "prefs" / "prefs.db"));
  // The memory store would hold the values checked below just as well, so the type has to be
  // checked too.
  ASSERT_TRUE(dynamic_cast<vt::SqliteKeyValueStore*>(store.get()) != nullptr);

  store->SetInt("KEY_LEVEL0", 1);
  folder.WriteText("datalevel_4", "cached level");
  // The first-open reset deletes every file lying directly in the data folder.
  EXPECT_EQ(folder.DeleteAllFiles(), 1);
  // The store stays open across the wipe. Its database lies one level down in prefs, where
  // DeleteAllFiles does not reach, so the count above is datalevel_4 alone.
  EXPECT_EQ(store->GetInt("KEY_LEVEL0"), 1);
  EXPECT_TRUE(store->SetInt("KEY_OPENGAME", 1));
  EXPECT_TRUE(fs::exists(temp.path / "data" / "prefs" / "prefs.db"));
}

TEST(SqliteKeyValueStoreTest, UnusableFolderFallsBackToMemory) {
  TempFolder temp;
  // A regular file where the data folder should be: nothing can be created under it.
  WriteWhole(temp.path / "blocked", "not a folder");
  vt::DataFolder folder(temp.path / "blocked");
  auto store = vt::SqliteKeyValueStore::OpenForDataFolder(folder);
  ASSERT_NE(store, nullptr);
  // The caller still gets a working store, but one whose values last only as long as the object.
  EXPECT_TRUE(dynamic_cast<vt::MemoryKeyValueStore*>(store.get()) != nullptr);
  EXPECT_TRUE(store->SetInt("KEY_X", 7));
  EXPECT_EQ(store->GetInt("KEY_X"), 7);
  // Open itself reports the failure as null; the fallback to memory belongs to OpenForDataFolder.
  EXPECT_EQ(vt::SqliteKeyValueStore::Open(temp.path / "blocked" / "prefs.db"), nullptr);
}

// A database the session cannot write at start (a full disk, a read-only folder) still holds the
// player's progress: the stand-in store starts from it, says why nothing is saved, and the file
// stays as it was. Each case runs in a child process that meets the fault for real: a file-size
// limit of zero stands for the full disk (nothing can grow, not even SQLite's shared-memory file),
// and a folder without write permission (as "nobody" when the test runs as root) for the other.
TEST(SqliteKeyValueStoreTest, AnUnwritableDatabaseIsReadIntoTheStandIn) {
  enum class Fault { DiskFull, ReadOnlyFolder };
  for (Fault fault : {Fault::DiskFull, Fault::ReadOnlyFolder}) {
    SCOPED_TRACE(fault == Fault::DiskFull ? "full disk" : "read-only folder");
    TempFolder temp;
    vt::DataFolder folder(temp.path / "data");
    {
      auto store = vt::SqliteKeyValueStore::OpenForDataFolder(folder);
      ASSERT_TRUE(dynamic_cast<vt::SqliteKeyValueStore*>(store.get()) != nullptr);
      ASSERT_TRUE(store->SetInt("KEY_MONEY_GOLD", 500));
      ASSERT_TRUE(store->SetInt("KEY_LEVEL3", 1));
    }
    const fs::path db = temp.path / "data" / "prefs" / "prefs.db";
    const std::string before = ReadWhole(db);
    if (fault == Fault::ReadOnlyFolder) {
      for (const fs::path& p : {temp.path, temp.path / "data", db.parent_path()})
        fs::permissions(p, fs::perms(0555));
      fs::permissions(db, fs::perms(0444));
    }
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(report[0]);
      if (fault == Fault::DiskFull) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit none{0, 0};
        ::setrlimit(RLIMIT_FSIZE, &none);
      } else if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
        ::_exit(3);
      }
      auto store = vt::SqliteKeyValueStore::OpenForDataFolder(folder);
      const bool standIn = dynamic_cast<vt::MemoryKeyValueStore*>(store.get()) != nullptr;
      // One after the other: the order of operands in one expression is the compiler's.
      std::string line = std::to_string(standIn);
      line += " " + std::to_string(store->GetInt("KEY_MONEY_GOLD"));
      line += " " + std::to_string(store->GetInt("KEY_LEVEL3"));
      line += " " + std::to_string(store->SetInt("KEY_MONEY_GOLD", 20));
      line += " " + std::to_string(store->GetInt("KEY_MONEY_GOLD"));
      line += " " + store->NotSavedReason();
      ssize_t written = ::write(report[1], line.data(), line.size());
      ::_exit(written == ssize_t(line.size()) ? 0 : 4);
    }
    ::close(report[1]);
    std::string line;
    char buf[512];
    for (ssize_t n; (n = ::read(report[0], buf, sizeof buf)) > 0;) line.append(buf, size_t(n));
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    for (const fs::path& p : {temp.path, temp.path / "data", db.parent_path()})
      fs::permissions(p, fs::perms(0755));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // A stand-in, starting from the saved gold and unlock, taking changes in memory, with the
    // path in its reason.
    EXPECT_EQ(line.rfind("1 500 1 1 20 " + db.string() + ": ", 0), 0u) << line;
    EXPECT_EQ(ReadWhole(db), before);
  }
}

}  // namespace
