// SqliteKeyValueStore: the real KeyValueStore, one SQLite table in a database file.
// Needs: SQLite (kept inside SqliteKeyValueStore.cpp), DataFolder.
//
// The game's database is "prefs/prefs.db" in the data folder: a sub-folder, because the
// first-open reset deletes every file lying directly in the data folder and must not delete the
// progress it is about to write.
// Every set is one transaction committed in write-ahead-log mode with full sync, so it is on disk
// when SetInt returns; a Transaction is one SQLite transaction (BEGIN IMMEDIATE ... COMMIT), so
// a change of several keys reaches the disk in one commit. Keys are bound as parameters, never
// written into SQL text.
// A file that is not a database, or is damaged, is moved aside as "<file>.corrupt-<time>" with a
// log line and a fresh database is started, at open or when damage shows later.
// Main thread only.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/storage/KeyValueStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vt {

class DataFolder;

class SqliteKeyValueStore : public KeyValueStore {
 public:
  static constexpr const char* kFolderName = "prefs";
  static constexpr const char* kFileName = "prefs.db";

  // Opens or creates the database at dbFile (its folder must exist). Null, with a log line,
  // when no database can be used there at all (unwritable folder, disk full); `why` then gets
  // the reason.
  static std::unique_ptr<SqliteKeyValueStore> Open(const std::filesystem::path& dbFile,
                                                   std::string* why = nullptr);
  // The game's store in the data folder. When no database can be used, logs it and returns a
  // MemoryKeyValueStore that tells the path and the reason (NotSavedReason), so the game runs
  // (without saving) instead of stopping. When the database is there but cannot be written (a
  // full disk, a read-only folder), that store starts from the values it holds, read without
  // writing, so the session shows the player's progress.
  static std::unique_ptr<KeyValueStore> OpenForDataFolder(const DataFolder& folder);

  ~SqliteKeyValueStore() override;
  SqliteKeyValueStore(const SqliteKeyValueStore&) = delete;
  SqliteKeyValueStore& operator=(const SqliteKeyValueStore&) = delete;

  std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0) override;
  bool SetInt(const std::string& key, std::int32_t value) override;
  bool HasKey(const std::string& key) override;
  bool DeleteKey(const std::string& key) override;
  bool DeleteAll() override;

  const std::filesystem::path& Path() const { return path; }

 protected:
  bool BeginChange() override;
  bool EndChange(bool keep) override;

 private:
  explicit SqliteKeyValueStore(std::filesystem::path dbFile);

  enum class OpenResult { Ok, Corrupt, Failed };
  OpenResult OpenDatabase();
  // The last reason OpenDatabase or a recovery gave up, for the player's message.
  std::string lastError_;
  void CloseDatabase();
  // Moves the damaged file aside and opens a fresh one; false when that fails too.
  bool RecoverFromCorruption(const std::string& reason);
  // Runs one prepared statement (see the Stmt enum in the .cpp) with the key and value bound,
  // reading the first row's value if any. On damage it recovers once and retries.
  bool Step(int which, const std::string* key, const std::int32_t* value, std::int64_t* rowValue,
            bool* hadRow);
  bool PrepareStatements();

  std::filesystem::path path;
  sqlite3* db = nullptr;
  static constexpr int kStatementCount = 8;
  sqlite3_stmt* statements[kStatementCount] = {};
};

}  // namespace vt
