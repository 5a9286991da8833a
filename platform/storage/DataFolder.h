// DataFolder: the app's private persistent folder, where downloaded level files are cached
// ("datalevel_12") and, in the "prefs" sub-folder, the saved progress lives. Needs: POSIX files.
//
// Where it is: the --data-dir option when given, else $XDG_DATA_HOME/velotunnel, else
// ~/.local/share/velotunnel. It is created on demand by the first write.
//
// Names are plain file names chosen by the game. A name that is empty, contains '/', '\\', NUL
// or "..", or is "." is refused, so no name can reach outside the folder.
// Writes are atomic: a crash leaves either the old file or the new one under the real name, never
// half of one; what it leaves besides is a hidden temporary, removed by RemoveStaleTemporaries at
// the next start. Nothing throws; failures are logged and reported by the return value.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vt {

class DataFolder {
 public:
  // Name of the folder under the user's data home.
  static constexpr const char* kAppFolderName = "velotunnel";
  // Reads larger than this are refused (bytes); a level file is a few megabytes.
  static constexpr std::size_t kDefaultMaxReadBytes = std::size_t(512) << 20;

  // The folder to use: overrideDir when not empty, else from the environment.
  static std::filesystem::path ResolvePath(const std::string& overrideDir);
  // Same rule with the environment passed in (null = unset); a relative XDG_DATA_HOME is
  // ignored, as the XDG rules ask.
  static std::filesystem::path ResolvePath(const std::string& overrideDir, const char* xdgDataHome,
                                           const char* home);
  static bool IsValidName(std::string_view name);

  explicit DataFolder(std::filesystem::path rootPath);

  const std::filesystem::path& Root() const { return root; }
  // Creates the folder and its parents if missing. True when it exists afterwards.
  bool Create() const;
  // Full path of a file in the folder; empty for an invalid name.
  std::filesystem::path PathOf(std::string_view name) const;
  // A sub-folder (created if missing); empty path for an invalid name or when it cannot be made.
  std::filesystem::path SubFolder(std::string_view name) const;

  // Names of the entries lying directly in the folder that are not folders, sorted.
  // A missing folder lists nothing.
  std::vector<std::string> ListFiles() const;
  // True when a file (not a folder) of that name lies directly in the folder.
  bool Exists(std::string_view name) const;
  // Removes the file; true when it is gone afterwards (also when it never existed).
  bool Delete(std::string_view name) const;
  // Deletes every file lying directly in the folder; sub-folders and what they hold stay.
  // Returns the number of files deleted.
  int DeleteAllFiles() const;

  // A temporary of WriteFile this old is stale even when a process of its writer's id runs (ids
  // are reused); a write takes seconds at most.
  static constexpr int kStaleTemporarySeconds = 600;
  // Deletes the temporaries that writes cut short (a kill, a power cut) left in the folder: those
  // whose writing process has ended, or that are older than kStaleTemporarySeconds. Another
  // process's write still running keeps its file. Returns the number of files deleted.
  int RemoveStaleTemporaries() const;
  // True for a name WriteFile uses for its temporaries; `pid` gets the writer's process id.
  static bool IsTemporaryName(std::string_view name, long* pid = nullptr);

  // The whole file, or nothing when it is missing, unreadable or larger than maxBytes.
  std::optional<std::vector<std::uint8_t>> ReadBytes(
      std::string_view name, std::size_t maxBytes = kDefaultMaxReadBytes) const;
  std::optional<std::string> ReadText(std::string_view name,
                                      std::size_t maxBytes = kDefaultMaxReadBytes) const;

  // Replaces the file with data in one piece: temporary file in the same folder, flushed to
  // disk, renamed over the real name, folder flushed. True when the new content is durable.
  bool WriteFile(std::string_view name, const void* data, std::size_t size) const;
  bool WriteFile(std::string_view name, const std::vector<std::uint8_t>& data) const;
  bool WriteText(std::string_view name, std::string_view text) const;

 private:
  std::filesystem::path root;
};

}  // namespace vt
