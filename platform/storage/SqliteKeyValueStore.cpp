#include "platform/storage/SqliteKeyValueStore.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <limits>
#include <map>

#include "platform/device/Persist.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/MemoryKeyValueStore.h"
#include "platform/storage/StorageLog.h"

namespace vt {

namespace fs = std::filesystem;

namespace {

enum Stmt { kGet, kSet, kHas, kDelete, kDeleteAll, kBegin, kCommit, kRollback, kStmtCount };

const char* const kSql[kStmtCount] = {
    "SELECT value FROM prefs WHERE key = ?1",
    ("INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = "
     "excluded.value"),
    "SELECT 1 FROM prefs WHERE key = ?1",
    "DELETE FROM prefs WHERE key = ?1",
    "DELETE FROM prefs",
    // IMMEDIATE: the write lock is taken at the start, so what the change reads stays true
    // until it commits.
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
};

bool IsDamage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::int32_t ClampToInt32(std::int64_t v) {
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

// Moves one file aside if it exists; false only when it exists and cannot be moved.
bool MoveAside(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(from, ec))) return true;
  fs::rename(from, to, ec);
  if (ec) {
    StorageLog("cannot move " + from.string() + " aside: " + ec.message());
    return false;
  }
  return true;
}

// A file name as an SQLite URI path: the characters a URI gives a meaning to are escaped.
std::string UriPath(const fs::path& file) {
  std::string out = "file:";
  for (char c : fs::absolute(file).string()) {
    if (c == '%' || c == '?' || c == '#') {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
      out += buf;
    } else {
      out += c;
    }
  }
  return out;
}

// Every key and value of the database at dbFile, read without writing anything: false when the
// file cannot be read as the store's database at all.
bool ReadSnapshot(const fs::path& dbFile, std::map<std::string, std::int32_t>& out) {
  // Read-only first, which still sees a write-ahead log left by a session that was killed; where
  // even that needs a write (no shared-memory file, and no room or no right to make one), the
  // file as it is on disk, which a session that ended cleanly left complete.
  const std::string uris[] = {UriPath(dbFile) + "?mode=ro", UriPath(dbFile) + "?immutable=1"};
  for (const std::string& uri : uris) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
              SQLITE_OK;
    sqlite3_stmt* stmt = nullptr;
    ok = ok &&
         sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &stmt, nullptr) == SQLITE_OK;
    std::map<std::string, std::int32_t> values;
    int rc = SQLITE_ERROR;
    while (ok && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      const unsigned char* key = sqlite3_column_text(stmt, 0);
      if (key)
        values[std::string(reinterpret_cast<const char*>(key),
                           static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)))] =
            ClampToInt32(sqlite3_column_int64(stmt, 1));
    }
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
    if (ok && rc == SQLITE_DONE) {
      out = std::move(values);
      return true;
    }
  }
  return false;
}

}  // namespace

std::unique_ptr<SqliteKeyValueStore> SqliteKeyValueStore::Open(const fs::path& dbFile,
                                                               std::string* why) {
  static_assert(kStmtCount == kStatementCount, "one prepared statement per Stmt");
  std::unique_ptr<SqliteKeyValueStore> store(new SqliteKeyValueStore(dbFile));
  OpenResult result = store->OpenDatabase();
  if (result == OpenResult::Corrupt &&
      store->RecoverFromCorruption("the file is not a usable database"))
    result = OpenResult::Ok;
  if (result != OpenResult::Ok) {
    StorageLog("saved data unavailable at " + dbFile.string());
    if (why) *why = store->lastError_;
    return nullptr;
  }
  return store;
}

std::unique_ptr<KeyValueStore> SqliteKeyValueStore::OpenForDataFolder(const DataFolder& folder) {
  std::string why;
  fs::path where = folder.Root();
  std::error_code ec;
  if (!folder.Create()) {
    why = fs::exists(where, ec) ? "it is not a folder" : "the folder cannot be created";
  } else {
    fs::path dir = folder.SubFolder(kFolderName);
    where = folder.Root() / kFolderName;
    if (dir.empty()) {
      why = fs::exists(fs::symlink_status(where, ec)) ? "it is not a folder"
                                                      : "the folder cannot be created";
    } else {
      where = dir / kFileName;
      if (auto store = Open(where, &why)) return store;
    }
  }
  StorageLog("progress will not be saved in this session: " + where.string() + ": " + why);
  auto memory = std::make_unique<MemoryKeyValueStore>();
  memory->notSavedReason = where.string() + ": " + why;
  // A database that cannot be written (a full disk, a read-only folder) may still be read: the
  // session starts from the progress it holds, so the player sees their gold and songs, not a
  // first launch, and is told that nothing new is kept.
  if (fs::is_regular_file(where, ec) && ReadSnapshot(where, memory->values))
    StorageLog("read the saved progress from " + where.string() + " (" +
               std::to_string(memory->values.size()) + " keys); changes stay in memory");
  return memory;
}

SqliteKeyValueStore::SqliteKeyValueStore(fs::path dbFile) : path(std::move(dbFile)) {}

SqliteKeyValueStore::~SqliteKeyValueStore() { CloseDatabase(); }

SqliteKeyValueStore::OpenResult SqliteKeyValueStore::OpenDatabase() {
  CloseDatabase();
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    lastError_ = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    StorageLog("cannot open " + path.string() + ": " + lastError_);
    CloseDatabase();
    return IsDamage(rc) ? OpenResult::Corrupt : OpenResult::Failed;
  }
  sqlite3_extended_result_codes(db, 1);
  // Another process on the same folder (a tool, a second run) may hold the lock briefly.
  sqlite3_busy_timeout(db, 2000);

  // WAL with full sync: each commit is flushed before it returns, with one sync per commit. A
  // browser page's file system has no shared memory for the WAL index, so there the classic
  // rollback journal does the same job (one connection, no readers to keep apart).
  const char* setup =
#ifdef __EMSCRIPTEN__
      "PRAGMA journal_mode = DELETE;"
#else
      "PRAGMA journal_mode = WAL;"
#endif
      "PRAGMA synchronous = FULL;"
      "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) "
      "WITHOUT ROWID;";
  char* message = nullptr;
  rc = sqlite3_exec(db, setup, nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    lastError_ = message ? message : sqlite3_errstr(rc);
    StorageLog("cannot set up " + path.string() + ": " + lastError_);
    sqlite3_free(message);
    CloseDatabase();
    return IsDamage(rc) ? OpenResult::Corrupt : OpenResult::Failed;
  }

  // A file can open and still be damaged in pages not touched yet; check it once now.
  sqlite3_stmt* check = nullptr;
  OpenResult checkResult = OpenResult::Ok;
  if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
      sqlite3_step(check) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(check, 0);
    std::string answer = text ? reinterpret_cast<const char*>(text) : "";
    if (answer != "ok") {
      StorageLog("integrity check of " + path.string() + " failed: " + answer);
      checkResult = OpenResult::Corrupt;
    }
  } else {
    int code = sqlite3_errcode(db);
    lastError_ = sqlite3_errmsg(db);
    StorageLog("cannot check " + path.string() + ": " + lastError_);
    checkResult = IsDamage(code) ? OpenResult::Corrupt : OpenResult::Failed;
  }
  sqlite3_finalize(check);
  if (checkResult != OpenResult::Ok) {
    CloseDatabase();
    return checkResult;
  }

  // A table of another shape (a file we did not write) fails here; it is treated as damage.
  if (!PrepareStatements()) {
    lastError_ = sqlite3_errmsg(db);
    StorageLog("unexpected table layout in " + path.string() + ": " + lastError_);
    CloseDatabase();
    return OpenResult::Corrupt;
  }
  return OpenResult::Ok;
}

bool SqliteKeyValueStore::PrepareStatements() {
  for (int i = 0; i < kStmtCount; ++i) {
    if (sqlite3_prepare_v3(db, kSql[i], -1, SQLITE_PREPARE_PERSISTENT, &statements[i], nullptr) !=
        SQLITE_OK)
      return false;
  }
  return true;
}

void SqliteKeyValueStore::CloseDatabase() {
  for (sqlite3_stmt*& s : statements) {
    sqlite3_finalize(s);
    s = nullptr;
  }
  if (db) {
    sqlite3_close_v2(db);
    db = nullptr;
  }
}

bool SqliteKeyValueStore::RecoverFromCorruption(const std::string& reason) {
  CloseDatabase();
  long long stamp = std::chrono::duration_cast<std::chrono::seconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
  fs::path aside;
  std::error_code ec;
  for (int n = 0;; ++n) {
    aside = path;
    aside += ".corrupt-" + std::to_string(stamp) + (n ? "-" + std::to_string(n) : "");
    if (!fs::exists(fs::symlink_status(aside, ec))) break;
  }
  StorageLog("saved data " + path.string() + " is damaged (" + reason + "); moved to " +
             aside.string() + ", starting fresh");
  fs::path wal = path, shm = path, asideWal = aside;
  wal += "-wal";
  shm += "-shm";
  asideWal += "-wal";
  // The log belongs to the damaged file: replaying it into a fresh database would be wrong.
  if (!MoveAside(path, aside) || !MoveAside(wal, asideWal)) {
    lastError_ = "the damaged file cannot be moved aside";
    return false;
  }
  fs::remove(shm, ec);
  if (OpenDatabase() != OpenResult::Ok) {
    StorageLog("cannot start a fresh database at " + path.string());
    return false;
  }
  return true;
}

bool SqliteKeyValueStore::Step(int which, const std::string* key, const std::int32_t* value,
                               std::int64_t* rowValue, bool* hadRow) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!db) return false;
    sqlite3_stmt* s = statements[which];
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (key) sqlite3_bind_text64(s, 1, key->data(), key->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (value) sqlite3_bind_int64(s, 2, *value);
    int rc = sqlite3_step(s);
    if (hadRow) *hadRow = rc == SQLITE_ROW;
    if (rc == SQLITE_ROW && rowValue) *rowValue = sqlite3_column_int64(s, 0);
    if (rc == SQLITE_ROW) rc = SQLITE_DONE;  // one row is all any of these statements needs
    std::string error = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db);
    sqlite3_reset(s);
    if (rc == SQLITE_DONE) {
      // A write outside a change, or the change's commit, is saved now.
      const bool write = which == kSet || which == kDelete || which == kDeleteAll;
      if (which == kCommit || (write && !InChange())) PersistWrites();
      return true;
    }
    // Inside a transaction the database stays as it is: recovering would drop the change's
    // earlier writes under it. The change is rolled back instead; damage shows again next time.
    if (IsDamage(rc) && attempt == 0 && !InChange() && RecoverFromCorruption(error)) continue;
    StorageLog("saved data " + path.string() + ": " + error);
    SpoilChange();
    return false;
  }
  return false;
}

std::int32_t SqliteKeyValueStore::GetInt(const std::string& key, std::int32_t defaultValue) {
  std::int64_t v = 0;
  bool hadRow = false;
  if (!Step(kGet, &key, nullptr, &v, &hadRow) || !hadRow) return defaultValue;
  return ClampToInt32(v);
}

bool SqliteKeyValueStore::SetInt(const std::string& key, std::int32_t value) {
  return Step(kSet, &key, &value, nullptr, nullptr);
}

bool SqliteKeyValueStore::HasKey(const std::string& key) {
  bool hadRow = false;
  return Step(kHas, &key, nullptr, nullptr, &hadRow) && hadRow;
}

bool SqliteKeyValueStore::DeleteKey(const std::string& key) {
  return Step(kDelete, &key, nullptr, nullptr, nullptr);
}

bool SqliteKeyValueStore::DeleteAll() {
  return Step(kDeleteAll, nullptr, nullptr, nullptr, nullptr);
}

bool SqliteKeyValueStore::BeginChange() { return Step(kBegin, nullptr, nullptr, nullptr, nullptr); }

bool SqliteKeyValueStore::EndChange(bool keep) {
  if (keep && !Step(kCommit, nullptr, nullptr, nullptr, nullptr)) {
    StorageLog("saved data " + path.string() + ": a change could not be committed; undone");
    keep = false;
  }
  if (!keep && db && !sqlite3_get_autocommit(db))
    Step(kRollback, nullptr, nullptr, nullptr, nullptr);
  return keep;
}

}  // namespace vt
