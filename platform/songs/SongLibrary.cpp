#include "platform/songs/SongLibrary.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <iterator>
#include <limits>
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
  // One mutex for every SongLibrary object, whatever its folder; the language makes its first
  // construction thread-safe.
  static std::mutex m;
  return m;
}

// Takes the mutex first, then the file lock, and waits for each. The destructor body closes the
// file before the member guard_ lets the mutex go, so the order of release is reversed. A thread
// that already holds one must not make a second, since the mutex is not recursive.
class WriteLock {
 public:
  explicit WriteLock(const fs::path& folder) : guard_(ProcessLock()) {
    std::error_code ec;
    // The first change to a library may find no folder, and the lock file needs one to be created
    // in.
    fs::create_directories(folder, ec);
    // The lock sits on a file of its own because the catalog is replaced by a rename, and a lock
    // on the replaced file would no longer keep others out.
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

// A text member of a catalog element; empty when the element is no object or the member is
// missing or of another type. The catalog is the player's file, open to any editor, so nothing
// here may assume a member's type.
std::string TextField(const json& e, const char* key) {
  if (!e.is_object()) return {};
  auto it = e.find(key);
  return it != e.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A number as an int, truncated and clamped to int's range as the shipped catalog's reader does
// (a cast of 1e300 to int is undefined).
int ClampedInt(double v) {
  if (!(v > double(std::numeric_limits<int>::min()))) return std::numeric_limits<int>::min();
  if (!(v < double(std::numeric_limits<int>::max()))) return std::numeric_limits<int>::max();
  return static_cast<int>(v);
}

// Accepts lower case only: hashes are compared as plain strings, so the same digits in upper case
// would count as another song.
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
    // Gives a missing catalog the same shape as a read one, so callers can use "Level" without a
    // check.
    out = json{{"Level", json::array()}};
    return true;
  }
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The iterators leave the stream's flags alone, so this catches a file that did not open. An
  // empty file passes and is refused by the parser.
  if (!in.good() && !in.eof()) {
    err = "cannot read " + path.string();
    return false;
  }
  // With exceptions turned off, bad JSON comes back as a discarded value.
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
  // Names are made UTF-8 on the way in; a text that is not (an element kept as it was found)
  // is written with replacement characters rather than stopping the write.
  if (!dir.WriteText(SongLibrary::kCatalogName,
                     catalog.dump(2, ' ', false, json::error_handler_t::replace) + "\n")) {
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
  auto text = [&](const char* key) { return TextField(e, key); };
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
  // An id or a ball size that does not fit an int names no asset and scales no chart: refused,
  // not bent into range. The tag only picks a badge, so any value outside 0..2 reads as new.
  const double id = number("id", -1), sizeball = number("sizeball", 0);
  const double top = double(std::numeric_limits<int>::max());
  out.id = ClampedInt(id);
  out.status = ClampedInt(number("status", 1));
  out.sizeball = ClampedInt(sizeball);
  if (out.name.empty()) {
    why = "no \"name\"";
    return false;
  }
  if (!(out.timesong > 0) || !(sizeball >= 1 && sizeball <= top) || !(id >= 0 && id <= top)) {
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

bool SongLibrary::Add(MySongEntry& entry, std::string& err, const Renumber& renumber) const {
  WriteLock lock(folder_);
  json catalog;
  if (!ReadForChange(CatalogPath(), catalog, err)) return false;
  std::vector<int> ids;
  for (const json& e : catalog["Level"]) {
    if (TextField(e, "hash") == entry.hash) {
      err = "already in the library as \"" + TextField(e, "name") + "\"";
      return false;
    }
    // Every id the file holds counts, even an entry's that is skipped now: it may be mended.
    if (e.is_object() && e.contains("id") && e["id"].is_number())
      ids.push_back(ClampedInt(e["id"].get<double>()));
  }
  // The id is taken here, under the lock: two imports that looked at the library at the same
  // time would otherwise both take the same one.
  const int id = NextFreeId(ids);
  if (id != entry.id) {
    if (renumber && !renumber(entry.id, id, err)) return false;
    entry.id = id;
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
    if (TextField(e, "hash") == hash) {
      file = TextField(e, "file");
      levels.erase(i);
    }
  }
  if (levels.size() != before && !WriteCatalog(folder_, catalog, err)) return false;
  // The catalog no longer names the file, so a failure here only leaves an orphan behind. Only a
  // level file's name is deleted: an edited entry naming "catalog.json" must not take the whole
  // library with it.
  if (DataFolder::IsValidName(file) && file.rfind("mysong_", 0) == 0) {
    std::error_code ec;
    fs::remove(folder_ / file, ec);
  }
  return true;
}

void SongLibrary::SweepLeftovers() const {
  std::error_code ec;
  const auto now = fs::file_time_type::clock::now();
  // With an error code given, a missing folder yields an empty loop instead of an exception.
  for (const fs::directory_entry& e : fs::directory_iterator(folder_, ec)) {
    const std::string name = e.path().filename().string();
    // The first mark may stand anywhere in the name, the second only at its start.
    const bool temporary = name.find(".tmp") != std::string::npos || name.rfind(".encode-", 0) == 0;
    if (!temporary || !e.is_regular_file(ec)) continue;
    if (now - e.last_write_time(ec) > std::chrono::minutes(10)) fs::remove(e.path(), ec);
  }
}

// The pointer leads into the caller's vector and holds only until that vector changes; nullptr
// means no match.
const MySongEntry* SongLibrary::FindByHash(const std::vector<MySongEntry>& entries,
                                           const std::string& hash) {
  for (const MySongEntry& e : entries)
    if (e.hash == hash) return &e;
  return nullptr;
}

int SongLibrary::NextId(const std::vector<MySongEntry>& entries) {
  std::vector<int> ids;
  ids.reserve(entries.size());
  for (const MySongEntry& e : entries) ids.push_back(e.id);
  return NextFreeId(ids);
}

int SongLibrary::NextFreeId(std::vector<int> ids) {
  int largest = 0;
  for (int id : ids) largest = std::max(largest, id);
  if (largest < std::numeric_limits<int>::max()) return largest + 1;
  // The largest id there is is taken (a hand-edited catalog): the smallest free one instead.
  std::sort(ids.begin(), ids.end());
  int next = 1;
  for (int id : ids) {
    if (id == next) ++next;
    if (id > next) break;
  }
  return next;
}

}  // namespace vt
