// LevelPack: level files. A level file is a zip holding exactly two entries named by asset name,
// "song_N" (the audio, any format the game's decoder reads) and "level_N" (the chart text), N the
// level id in decimal. Written with fixed timestamps and fixed compression so the same inputs
// always give the same bytes; read back entry by entry into memory with a size cap.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vt::tools {

class LevelPack {
 public:
  static constexpr uint64_t kMaxEntryBytes = uint64_t(256) << 20;

  static std::string SongName(int id) { return "song_" + std::to_string(id); }
  static std::string ChartName(int id) { return "level_" + std::to_string(id); }
  static std::string FileName(int id) { return "datalevel_" + std::to_string(id); }

  // Writes the level file at path (atomically: temp file, then rename).
  static bool Write(const std::string& path, int id, const std::vector<uint8_t>& song,
                    const std::string& chartText, std::string& err);
  // Reads every entry (name -> bytes). False for a file that is not a readable zip or holds an
  // entry larger than kMaxEntryBytes.
  static bool ReadAll(const std::string& path, std::map<std::string, std::vector<uint8_t>>& out,
                      std::string& err);
};

}  // namespace vt::tools
