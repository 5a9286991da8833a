#include "platform/songs/SongLibrary.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>
#include <system_error>
#include <unordered_set>

#include "platform/storage/DataFolder.h"

namespace vt {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Adding and removing are read-modify-write of one file: one writer at a time within the process
// (the game's worker, its remove button) and across processes (the game and a command-line
// import at the same time), so neither loses the other's song.
std::mutex& ProcessLock() {
  static std::mutex m;
  return m;
}

class WriteLock {
 public:
  explicit WriteLock(const fs::path& folder) : guard_(ProcessLock()) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    fd_ = ::open((folder / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~WriteLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;

 private:
  std::lock_guard<std::mutex> guard_;
  int fd_ = -1;
};

bool IsHash(const std::string& s) {
  return s.size() == 64 && std::all_of(s.begin(), s.end(), [](char c) {
           return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f');
         });
}

// Reads the catalog file as JSON. exists = false for a missing file (an empty library).
bool ReadCatalog(const fs::path& path, json& out, bool& exists, std::string& err) {
  std::error_code ec;
  exists = fs::exists(path, ec);
  if (!exists) {
    out = json{{"Level", json::array()}};
    return true;
  }
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    err = "cannot read " + path.string();
    return false;
  }
  out = json::parse(text, nullptr, false);
  if (out.is_discarded()) {
    err = path.string() + " is not valid JSON";
    return false;
  }
  if (!out.is_object() || !out.contains("Level") || !out["Level"].is_array()) {
    err = path.string() + " has no \"Level\" array";
    return false;
  }
  return true;
}

// The catalog as a change starts from; a catalog that cannot be read is left as it is.
bool ReadForChange(const fs::path& path, json& out, std::string& err) {
  bool exists = false;
  if (ReadCatalog(path, out, exists, err)) return true;
  err += "; nothing changed";
  return false;
}

bool WriteCatalog(const fs::path& folder, const json& catalog, std::string& err) {
  DataFolder dir(folder);
  if (!dir.Create()) {
    err = "cannot create " + folder.string();
    return false;
  }
  if (!dir.WriteText(SongLibrary::kCatalogName, catalog.dump(2) + "\n")) {
    err = "cannot write " + (folder / SongLibrary::kCatalogName).string();
    return false;
  }
  return true;
}

// One catalog element as an entry; false with the reason when it cannot be played.
bool ReadEntry(const json& e, const fs::path& folder, MySongEntry& out, std::string& why) {
  if (!e.is_object()) {
    why = "not an object";
    return false;
  }
  auto text = [&](const char* key) -> std::string {
    auto it = e.find(key);
    return it != e.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  auto number = [&](const char* key, double fallback) -> double {
    auto it = e.find(key);
    return it != e.end() && it->is_number() ? it->get<double>() : fallback;
  };
  out.hash = text("hash");
  if (!IsHash(out.hash)) {
    why = "no \"hash\" of 64 hex digits";
    return false;
  }
  out.file = text("file");
  if (!DataFolder::IsValidName(out.file)) {
    why = "no usable \"file\" name";
    return false;
  }
  out.name = text("name");
  out.singer = text("singer");
  out.timesong = number("timesong", 0);
  out.id = static_cast<int>(number("id", -1));
  out.status = static_cast<int>(number("status", 1));
  out.sizeball = static_cast<int>(number("sizeball", 0));
  if (out.name.empty()) {
    why = "no \"name\"";
    return false;
  }
  if (!(out.timesong > 0) || out.sizeball <= 0 || out.id < 0) {
    why = "\"timesong\", \"sizeball\" or \"id\" missing or out of range";
    return false;
  }
  if (out.status < 0 || out.status > 2) out.status = 1;
  std::error_code ec;
  if (!fs::is_regular_file(folder / out.file, ec)) {
    why = "its level file " + out.file + " is missing";
    return false;
  }
  return true;
}

}  // namespace

SongLibrary::SongLibrary(fs::path folder) : folder_(std::move(folder)) {}

SongLibrary SongLibrary::InDataFolder(const fs::path& dataDir) {
  return SongLibrary(dataDir / kFolderName);
}

bool SongLibrary::Load(std::vector<MySongEntry>& out, std::vector<std::string>* problems) const {
  out.clear();
  json catalog;
  bool exists = false;
  std::string err;
  if (!ReadCatalog(CatalogPath(), catalog, exists, err)) {
    if (problems) problems->push_back(err + "; the player's songs are not listed");
    return false;
  }
  const json& levels = catalog["Level"];
  // One look-up per entry: a library of thousands of songs loads in time linear in its length.
  std::unordered_set<std::string> seen;
  seen.reserve(levels.size());
  out.reserve(levels.size());
  for (std::size_t i = 0; i < levels.size(); ++i) {
    MySongEntry e;
    std::string why;
    if (!ReadEntry(levels[i], folder_, e, why)) {
      if (problems)
        problems->push_back(CatalogPath().string() + ": entry " + std::to_string(i) +
                            " skipped: " + why);
      continue;
    }
    if (!seen.insert(e.hash).second) {
      if (problems)
        problems->push_back(CatalogPath().string() + ": entry " + std::to_string(i) +
                            " skipped: the same song as an earlier entry");
      continue;
    }
    out.push_back(std::move(e));
  }
  return true;
}

bool SongLibrary::Add(const MySongEntry& entry, std::string& err) const {
  WriteLock lock(folder_);
  json catalog;
  if (!ReadForChange(CatalogPath(), catalog, err)) return false;
  for (const json& e : catalog["Level"]) {
    if (e.is_object() && e.value("hash", std::string()) == entry.hash) {
      err = "already in the library as \"" + e.value("name", std::string()) + "\"";
      return false;
    }
  }
  catalog["Level"].push_back(json{{"id", entry.id},
                                  {"name", entry.name},
                                  {"singer", entry.singer},
                                  {"timesong", entry.timesong},
                                  {"status", entry.status},
                                  {"sizeball", entry.sizeball},
                                  {"hash", entry.hash},
                                  {"file", entry.file}});
  return WriteCatalog(folder_, catalog, err);
}

bool SongLibrary::Remove(const std::string& hash, std::string& err) const {
  WriteLock lock(folder_);
  json catalog;
  if (!ReadForChange(CatalogPath(), catalog, err)) return false;
  json& levels = catalog["Level"];
  std::string file;
  std::size_t before = levels.size();
  for (std::size_t i = levels.size(); i-- > 0;) {
    const json& e = levels[i];
    if (e.is_object() && e.value("hash", std::string()) == hash) {
      file = e.value("file", std::string());
      levels.erase(i);
    }
  }
  if (levels.size() != before && !WriteCatalog(folder_, catalog, err)) return false;
  // The catalog no longer names the file, so a failure here only leaves an orphan behind.
  if (DataFolder::IsValidName(file)) {
    std::error_code ec;
    fs::remove(folder_ / file, ec);
  }
  return true;
}

void SongLibrary::SweepLeftovers() const {
  std::error_code ec;
  const auto now = fs::file_time_type::clock::now();
  for (const fs::directory_entry& e : fs::directory_iterator(folder_, ec)) {
    const std::string name = e.path().filename().string();
    const bool temporary = name.find(".tmp") != std::string::npos || name.rfind(".encode-", 0) == 0;
    if (!temporary || !e.is_regular_file(ec)) continue;
    if (now - e.last_write_time(ec) > std::chrono::minutes(10)) fs::remove(e.path(), ec);
  }
}

const MySongEntry* SongLibrary::FindByHash(const std::vector<MySongEntry>& entries,
                                           const std::string& hash) {
  for (const MySongEntry& e : entries)
    if (e.hash == hash) return &e;
  return nullptr;
}

int SongLibrary::NextId(const std::vector<MySongEntry>& entries) {
  int next = 1;
  for (const MySongEntry& e : entries) next = std::max(next, e.id + 1);
  return next;
}

}  // namespace vt
