/*
 * Maps plain names to paths under one root and reads, lists, deletes and replaces the files there.
 * PathOf is the gate: lookups, reads, writes and deletions by name go through it, and its empty
 * path makes them give up before touching the disk. WriteFile builds a complete temporary beside
 * the target and renames it into place, and RemoveStaleTemporaries recognises leftovers by parsing
 * the same name pattern. Successful writes and deletions end with PersistWrites.
 */
#include "platform/storage/DataFolder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/device/Persist.h"
#include "platform/storage/StorageLog.h"

namespace vt {

namespace fs = std::filesystem;

namespace {

std::string ErrnoText() { return std::strerror(errno); }

// Closes a descriptor on every path out of a function.
struct FdGuard {
  int fd = -1;
  ~FdGuard() {
    if (fd >= 0) ::close(fd);
  }
};

// write may accept fewer bytes than asked: if 60 of 100 go through, the next pass sends the
// remaining 40. An interrupted call is retried, and size zero succeeds without writing.
bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// A rename changes the directory, not the file, so flushing the file alone does not make the new
// name durable.
bool FsyncDirectory(const fs::path& dir) {
  FdGuard guard{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (guard.fd < 0) return false;
  return ::fsync(guard.fd) == 0;
}

std::string HomeFromPasswd() {
  struct passwd pw {};
  struct passwd* result = nullptr;
  std::vector<char> buffer(16384);
  // A user without an entry gives a zero return with a null result, so both are checked. pw_dir
  // points into buffer; the returned string copies it before buffer is freed.
  if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &result) == 0 && result &&
      pw.pw_dir)
    return pw.pw_dir;
  return {};
}

}  // namespace

fs::path DataFolder::ResolvePath(const std::string& overrideDir) {
  return ResolvePath(overrideDir, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

fs::path DataFolder::ResolvePath(const std::string& overrideDir, const char* xdgDataHome,
                                 const char* home) {
  if (!overrideDir.empty()) return fs::path(overrideDir);
  if (xdgDataHome && xdgDataHome[0] == '/') return fs::path(xdgDataHome) / kAppFolderName;
  // A relative HOME counts as unset, which sends the lookup to the password database.
  std::string homeDir = (home && home[0] == '/') ? std::string(home) : HomeFromPasswd();
  if (homeDir.empty()) {
    // No home at all (a bare service account): keep the data beside the working folder
    // rather than refusing to save anything.
    StorageLog("no home folder found; data folder is ./." + std::string(kAppFolderName));
    return fs::path(".") / ("." + std::string(kAppFolderName));
  }
  return fs::path(homeDir) / ".local" / "share" / kAppFolderName;
}

// Two dots are refused anywhere, so "a..b" fails too, while a single leading dot passes, as
// deleting the temporaries needs.
bool DataFolder::IsValidName(std::string_view name) {
  if (name.empty() || name == ".") return false;
  if (name.find("..") != std::string_view::npos) return false;
  for (char c : name) {
    if (c == '/' || c == '\\' || c == '\0') return false;
  }
  return true;
}

DataFolder::DataFolder(fs::path rootPath) : root(std::move(rootPath)) {}

bool DataFolder::Create() const {
  std::error_code ec;
  if (fs::is_directory(root, ec)) return true;
  fs::create_directories(root, ec);
  if (ec || !fs::is_directory(root, ec)) {
    StorageLog("cannot create data folder " + root.string() + ": " + ec.message());
    return false;
  }
  return true;
}

fs::path DataFolder::PathOf(std::string_view name) const {
  if (!IsValidName(name)) {
    StorageLog("refused file name \"" + std::string(name) + "\" in the data folder");
    return {};
  }
  // The slash ban matters here: appending an absolute path with / would replace root instead of
  // extending it.
  return root / fs::path(std::string(name));
}

fs::path DataFolder::SubFolder(std::string_view name) const {
  fs::path dir = PathOf(name);
  if (dir.empty()) return {};
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) {
    StorageLog("cannot create folder " + dir.string() + ": " + ec.message());
    return {};
  }
  return dir;
}

std::vector<std::string> DataFolder::ListFiles() const {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(root, ec);
  if (ec) return names;
  // Stepping with increment(ec) instead of ++ keeps a read error from throwing; the names gathered
  // so far are returned.
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    // symlink_status: a link is listed (and deleted) as a link, never followed into a folder.
    std::error_code statEc;
    fs::file_status st = it->symlink_status(statEc);
    if (statEc || st.type() == fs::file_type::directory) continue;
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool DataFolder::Exists(std::string_view name) const {
  fs::path path = PathOf(name);
  if (path.empty()) return false;
  std::error_code ec;
  fs::file_status st = fs::status(path, ec);
  return !ec && fs::exists(st) && st.type() != fs::file_type::directory;
}

bool DataFolder::Delete(std::string_view name) const {
  fs::path path = PathOf(name);
  if (path.empty()) return false;
  std::error_code ec;
  fs::file_status st = fs::symlink_status(path, ec);
  if (st.type() == fs::file_type::directory) {
    StorageLog("not deleting folder " + path.string());
    return false;
  }
  // Removing a missing file sets no error, so that case reaches the true return.
  fs::remove(path, ec);
  if (ec) {
    StorageLog("cannot delete " + path.string() + ": " + ec.message());
    return false;
  }
  PersistWrites();
  return true;
}

int DataFolder::DeleteAllFiles() const {
  int count = 0;
  for (const std::string& name : ListFiles()) {
    // Files on disk can have names PathOf refuses, such as "a..b"; checking first passes over them
    // without a log line for each.
    if (IsValidName(name) && Delete(name)) ++count;
  }
  return count;
}

namespace {

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c));
  });
}

// The process with that id still runs (or exists and is not ours to signal).
bool ProcessRuns(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

}  // namespace

// Parses from the right because the target's name may hold dots itself: ".level.dat.4321.7.tmp"
// loses its first dot and suffix, then gives counter 7, process id 4321 and name "level.dat". The
// name part must not be empty. pid is written only on success.
bool DataFolder::IsTemporaryName(std::string_view name, long* pid) {
  // "." + name + "." + pid + "." + counter + ".tmp", as WriteFile makes them.
  constexpr std::string_view kSuffix = ".tmp";
  if (name.size() < 1 + kSuffix.size() || name[0] != '.' ||
      name.substr(name.size() - kSuffix.size()) != kSuffix)
    return false;
  std::string_view rest = name.substr(1, name.size() - 1 - kSuffix.size());
  std::size_t dot = rest.rfind('.');
  if (dot == std::string_view::npos || !AllDigits(rest.substr(dot + 1))) return false;
  rest = rest.substr(0, dot);
  dot = rest.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  std::string_view pidText = rest.substr(dot + 1);
  // Nine digits stay below 2147483647, so stol cannot overflow even a 32-bit long.
  if (!AllDigits(pidText) || pidText.size() > 9) return false;
  if (pid) *pid = std::stol(std::string(pidText));
  return true;
}

int DataFolder::RemoveStaleTemporaries() const {
  int count = 0;
  auto now = fs::file_time_type::clock::now();
  for (const std::string& name : ListFiles()) {
    long pid = 0;
    if (!IsTemporaryName(name, &pid)) continue;
    std::error_code ec;
    auto written = fs::last_write_time(root / name, ec);
    bool old = !ec && now - written > std::chrono::seconds(kStaleTemporarySeconds);
    // This process's own temporaries go by age alone. ProcessRuns sends signal 0, which tests for
    // the process without disturbing it.
    bool writerGone = pid != ::getpid() && !ProcessRuns(pid);
    if ((old || writerGone) && Delete(name)) ++count;
  }
  if (count > 0)
    StorageLog("removed " + std::to_string(count) + " unfinished temporary file(s) from " +
               root.string());
  return count;
}

std::optional<std::vector<std::uint8_t>> DataFolder::ReadBytes(std::string_view name,
                                                               std::size_t maxBytes) const {
  fs::path path = PathOf(name);
  if (path.empty()) return std::nullopt;
  FdGuard guard{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (guard.fd < 0) return std::nullopt;
  struct stat st {};
  // Checks the open descriptor rather than the path, so the file tested is the one read; folders
  // and devices are refused.
  if (::fstat(guard.fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
    StorageLog("file " + path.string() + " is larger than " + std::to_string(maxBytes) +
               " bytes; not read");
    return std::nullopt;
  }
  std::vector<std::uint8_t> data;
  data.reserve(static_cast<std::size_t>(st.st_size));
  std::uint8_t chunk[65536];
  // Reads to end of file instead of trusting st_size, which here only sizes the reservation. An
  // empty file gives an empty vector, not nullopt.
  for (;;) {
    ssize_t n = ::read(guard.fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      StorageLog("cannot read " + path.string() + ": " + ErrnoText());
      return std::nullopt;
    }
    if (n == 0) break;
    // Tested before the append, so data never exceeds maxBytes: with a limit of 100000, 65536
    // bytes held and 40000 more arriving, the read is refused.
    if (data.size() + static_cast<std::size_t>(n) > maxBytes) {
      StorageLog("file " + path.string() + " grew past " + std::to_string(maxBytes) +
                 " bytes; not read");
      return std::nullopt;
    }
    data.insert(data.end(), chunk, chunk + n);
  }
  return data;
}

std::optional<std::string> DataFolder::ReadText(std::string_view name, std::size_t maxBytes) const {
  auto bytes = ReadBytes(name, maxBytes);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

bool DataFolder::WriteFile(std::string_view name, const void* data, std::size_t size) const {
  fs::path target = PathOf(name);
  if (target.empty() || !Create()) return false;

  // The temporary name is hidden, unique per process and per write, and lies in the same folder
  // so that the rename cannot cross file systems.
  static std::atomic<unsigned> counter{0};
  fs::path temp = root / ("." + std::string(name) + "." + std::to_string(::getpid()) + "." +
                          std::to_string(counter.fetch_add(1)) + ".tmp");

  // Logs before the unlink so that errno still belongs to the failed step; inside the block below,
  // this also runs before guard closes the descriptor.
  auto fail = [&](const std::string& what) {
    StorageLog("cannot write " + target.string() + ": " + what + ": " + ErrnoText());
    ::unlink(temp.c_str());
    return false;
  };

  {
    FdGuard guard{::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644)};
    if (guard.fd < 0) return fail("create temporary file");
    if (!WriteAll(guard.fd, static_cast<const std::uint8_t*>(data), size)) return fail("write");
    // The contents have to reach the disk before the rename; otherwise a power cut could leave the
    // real name on incomplete data.
    if (::fsync(guard.fd) != 0) return fail("flush");
    int fd = guard.fd;
    // Taken from the guard so that close is called once and its result can be checked.
    guard.fd = -1;
    if (::close(fd) != 0) return fail("close");
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail("rename");
  if (!FsyncDirectory(root)) {
    // The file is complete under its name; only its durability across a power cut is in doubt.
    StorageLog("cannot flush folder " + root.string() + ": " + ErrnoText());
  }
  PersistWrites();
  return true;
}

// An empty vector may give a null pointer; WriteAll then never touches it, and the result is an
// empty file.
bool DataFolder::WriteFile(std::string_view name, const std::vector<std::uint8_t>& data) const {
  return WriteFile(name, data.data(), data.size());
}

bool DataFolder::WriteText(std::string_view name, std::string_view text) const {
  return WriteFile(name, text.data(), text.size());
}

}  // namespace vt
