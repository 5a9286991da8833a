/*
 * Writes the bytes to a temporary sibling named with the process id and renames it over the target
 * only once write, flush and close have all succeeded.
 */
#include "platform/format/FileBytes.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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
  // The call stands before `&& ok`, so flush and close still run after a failed write and the
  // handle never leaks.
  ok = (std::fflush(f) == 0) && ok;
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) {
    err = path + ": write error";
    std::remove(tmp.c_str());
    return false;
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    err = path + ": " + std::strerror(errno);
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace vt::format
