// SongLibrary: the player's own songs, kept in the "songs" sub-folder of the private data folder:
// one level file per song ("mysong_" + the first 16 hex digits of the audio's SHA-256) and a
// catalog file of its own ("catalog.json": the shipped catalog's six fields per entry, plus the
// song's "hash" and level "file"). Nothing here lives in the build or the shipped assets, so a
// rebuilt demo catalog never touches it, and the first-open reset (which clears only the files
// lying directly in the data folder) leaves it alone.
//
// The entry's "id" names the two assets inside its level file ("song_" + id, "level_" + id); the
// game gives a player's song a level id after the shipped songs at boot, which is a different
// number and may change from one version to the next. What stays is the hash.
//
// Reading is lenient per entry: an entry that is damaged, duplicated or whose level file is gone is
// skipped with a reason, never the whole library. Writing rewrites the catalog in one piece
// (temporary file, flushed, renamed), under one lock per process, and keeps every element it does
// not understand as it found it. A catalog that is not a catalog at all is never overwritten.
// Any thread.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vt {

struct MySongEntry {
  int id = 1;  // names the assets inside the level file
  std::string name;
  std::string singer;
  double timesong = 0;  // seconds
  int status = 1;       // catalog tag: a player's song is new
  int sizeball = 1;
  std::string hash;  // SHA-256 of the audio file as imported, 64 hex digits
  std::string file;  // level file name inside the library folder

  // The short form of the hash that names the level file and the saved progress keys.
  std::string ShortHash() const { return hash.substr(0, 16); }
};

class SongLibrary {
 public:
  static constexpr const char* kFolderName = "songs";
  static constexpr const char* kCatalogName = "catalog.json";

  explicit SongLibrary(std::filesystem::path folder);
  // The library of a data folder: DATA/songs.
  static SongLibrary InDataFolder(const std::filesystem::path& dataDir);

  const std::filesystem::path& Folder() const { return folder_; }
  std::filesystem::path CatalogPath() const { return folder_ / kCatalogName; }
  std::filesystem::path LevelPath(const MySongEntry& e) const { return folder_ / e.file; }
  static std::string LevelFileName(const std::string& hash) {
    return "mysong_" + hash.substr(0, 16);
  }

  // The usable entries, in catalog order; each skipped entry adds one line to problems. A missing
  // catalog is an empty library. False when the catalog file exists but cannot be read as a
  // catalog (out is then empty and problems says why).
  bool Load(std::vector<MySongEntry>& out, std::vector<std::string>* problems = nullptr) const;
  // Called under the write lock when the id an entry gets differs from the one it came with, to
  // bring its level file in line first; false (with err) stops the Add.
  using Renumber = std::function<bool(int from, int to, std::string& err)>;
  // Appends one entry under the next free id (entry.id is set to it). False (catalog unchanged)
  // when the catalog is unusable, the hash is already listed, renumber fails or the write fails.
  bool Add(MySongEntry& entry, std::string& err, const Renumber& renumber = {}) const;
  // Drops the entry of that hash from the catalog, then its level file. True when the song is
  // gone afterwards.
  bool Remove(const std::string& hash, std::string& err) const;

  // Deletes what imports killed half-way left behind: temporary files older than ten minutes
  // (younger ones may belong to an import running now, in this process or another).
  void SweepLeftovers() const;

  static const MySongEntry* FindByHash(const std::vector<MySongEntry>& entries,
                                       const std::string& hash);
  // Next free entry id: largest listed id + 1, at least 1; when the largest is int's largest,
  // the smallest id from 1 up that is not listed.
  static int NextId(const std::vector<MySongEntry>& entries);
  static int NextFreeId(std::vector<int> ids);

 private:
  std::filesystem::path folder_;
};

}  // namespace vt
