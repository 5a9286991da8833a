#include "platform/format/FileBytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace vt::format {

bool ReplaceFileBytes(const std::string& path, const void* data, std::size_t size,
                      std::string& err) {
  std::string tmp = path + ".tmp" + std::to_string(::getpid());
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    err = tmp + ": " + std::strerror(errno);
    return false;
  }
  bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  ok = (std::fflush(f) == 0) && ok;
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) {
    err = path + ": write error";
    std::remove(tmp.c_str());
    return false;
  }
  return MoveIntoPlace(tmp, path, err);
}

bool MoveIntoPlace(const std::string& tmp, const std::string& path, std::string& err) {
  auto fail = [&](const char* what) {
    err = path + ": " + what + ": " + std::strerror(errno);
    std::remove(tmp.c_str());
    return false;
  };
  int fd = ::open(tmp.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail("cannot flush");
  bool synced = ::fsync(fd) == 0;
  ::close(fd);
  if (!synced) return fail("cannot flush");
  if (std::rename(tmp.c_str(), path.c_str()) != 0) return fail("cannot move into place");
  // The rename itself is durable only once the folder is flushed. A file system that cannot
  // flush a folder still has the complete file under its name, so that is not a failure.
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) folder = ".";
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace vt::format
