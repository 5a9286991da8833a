// FileUtil: see FileUtil.h.
#include "tools/FileUtil.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/format/FileBytes.h"

namespace vt::tools {

namespace fs = std::filesystem;

// Does the tools' file work, with failed reads, writes and folder creation reported as false plus
// a message. Files are read in 64 KiB pieces under a size limit; writes create the missing parent
// folders and then hand the bytes to format::ReplaceFileBytes. The text versions are built on the
// byte versions, and the name helpers work on the path text without touching the disk.
bool FileUtil::ReadBytes(const std::string& path, std::vector<uint8_t>& out, std::string& err,
                         uint64_t maxBytes) {
  out.clear();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    err = path + ": " + std::strerror(errno);
    return false;
  }
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    // Tested before the piece is added, so out stays within maxBytes; a file of exactly that size
    // passes.
    if (out.size() + n > maxBytes) {
      std::fclose(f);
      err = path + ": larger than " + std::to_string(maxBytes) + " bytes";
      return false;
    }
    out.insert(out.end(), buf, buf + n);
  }
  bool bad = std::ferror(f) != 0;
  std::fclose(f);
  if (bad) {
    err = path + ": read error";
    return false;
  }
  return true;
}

bool FileUtil::ReadText(const std::string& path, std::string& out, std::string& err) {
  std::vector<uint8_t> bytes;
  // The limit is 256 MiB, or 268435456 bytes. On failure out keeps its old text.
  if (!ReadBytes(path, bytes, err, uint64_t(256) << 20)) return false;
  out.assign(bytes.begin(), bytes.end());
  return true;
}

bool FileUtil::MakeDirs(const std::string& dir, std::string& err) {
  if (dir.empty()) return true;
  std::error_code ec;
  fs::create_directories(dir, ec);
  // An error does not matter if the folder is there anyway.
  if (ec && !IsDirectory(dir)) {
    err = dir + ": " + ec.message();
    return false;
  }
  return true;
}

bool FileUtil::WriteBytes(const std::string& path, const void* data, size_t size,
                          std::string& err) {
  fs::path target(path);
  // A bare name such as "a.json" has no parent to create.
  if (target.has_parent_path() && !MakeDirs(target.parent_path().string(), err)) return false;
  return format::ReplaceFileBytes(path, data, size, err);
}

bool FileUtil::WriteText(const std::string& path, const std::string& text, std::string& err) {
  return WriteBytes(path, text.data(), text.size(), err);
}

bool FileUtil::Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool FileUtil::IsDirectory(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

std::string FileUtil::FileName(const std::string& path) {
  return fs::path(path).filename().string();
}

std::string FileUtil::Stem(const std::string& path) { return fs::path(path).stem().string(); }

std::string FileUtil::Extension(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

std::string FileUtil::Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  // An absolute name replaces dir: "a" joined with "/b" gives "/b".
  return (fs::path(dir) / name).string();
}

}  // namespace vt::tools
