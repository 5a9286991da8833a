// LevelFile: level files, one reader and writer for the game, the tools and the tests. A level
// file is a zip archive whose entries are named exactly by asset name: "song_N" holds the song
// (any format the audio reader decodes, stored as given) and "level_N" the chart text
// (deflated), N the level id in decimal. Writing uses fixed timestamps and fixed compression so
// the same inputs always give the same bytes. Reading opens read-only with the archive's
// consistency checked, reads entries into memory with a size cap and checks each entry's CRC;
// nothing is extracted or written anywhere. Every failure (not a zip, truncated, missing entry,
// entry over the cap) comes back as a message, never a crash. Needs: libzip (in the .cpp only).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct zip;

namespace vt::format {

class LevelFile {
 public:
  static constexpr uint64_t kMaxEntryBytes = uint64_t(256) << 20;

  static std::string SongName(int id) { return "song_" + std::to_string(id); }
  static std::string ChartName(int id) { return "level_" + std::to_string(id); }
  static std::string FileName(int id) { return "datalevel_" + std::to_string(id); }

  // Writes the level file at path (atomically and durably: temp file flushed, renamed, folder
  // flushed).
  static bool Write(const std::string& path, int id, const std::vector<uint8_t>& song,
                    const std::string& chartText, std::string& err);
  // Rewrites the level file at path with its two assets named for id `to` instead of `from`.
  static bool Renumber(const std::string& path, int from, int to, std::string& err);

  // Opens a level file on disk. nullptr and a message on failure.
  static std::unique_ptr<LevelFile> OpenFile(const std::string& path, std::string* error = nullptr);
  // Opens bytes in memory; the file keeps them until Close.
  static std::unique_ptr<LevelFile> OpenMemory(std::vector<uint8_t> bytes, std::string label,
                                               std::string* error = nullptr);
  // Every entry (name -> bytes) of the file at path, each at most cap bytes.
  static bool ReadAll(const std::string& path, std::map<std::string, std::vector<uint8_t>>& out,
                      std::string& err, uint64_t cap = kMaxEntryBytes);

  ~LevelFile();
  LevelFile(const LevelFile&) = delete;
  LevelFile& operator=(const LevelFile&) = delete;

  bool IsOpen() const { return archive_ != nullptr; }
  bool Contains(const std::string& name) const;
  std::vector<std::string> Names() const;
  // The bytes of the entry named exactly `name`; false and a message when it is missing, larger
  // than cap, damaged or the file is closed.
  bool Read(const std::string& name, uint64_t cap, std::vector<uint8_t>& out,
            std::string* error) const;
  // The path, or the label given to OpenMemory, for messages.
  const std::string& Label() const { return label_; }
  // Closes the archive and frees its bytes.
  void Close();

 private:
  LevelFile() = default;
  bool ReadIndex(int64_t index, const std::string& name, uint64_t cap, std::vector<uint8_t>& out,
                 std::string* error) const;
  std::string Where(const std::string& name) const { return label_ + ": " + name; }

  ::zip* archive_ = nullptr;
  std::vector<uint8_t> bytes_;  // backing store of a file opened from memory
  std::string label_;
};

}  // namespace vt::format
