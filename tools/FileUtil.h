// FileUtil: whole-file reads and writes for the content tools. Writes go to a temporary file in
// the same folder and are renamed into place, so a build interrupted half-way never leaves a
// truncated song or level file that a later step would take for finished work.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vt::tools {

class FileUtil {
 public:
  // Reads the whole file; false (with a message in err) when it cannot be opened or read, or when
  // it is larger than maxBytes.
  static bool ReadBytes(const std::string& path, std::vector<uint8_t>& out, std::string& err,
                        uint64_t maxBytes = uint64_t(1) << 31);
  static bool ReadText(const std::string& path, std::string& out, std::string& err);

  // Atomic replace: temp file beside the target, then rename. Creates missing parent folders.
  static bool WriteBytes(const std::string& path, const void* data, size_t size, std::string& err);
  static bool WriteText(const std::string& path, const std::string& text, std::string& err);

  static bool MakeDirs(const std::string& dir, std::string& err);
  static bool Exists(const std::string& path);
  static bool IsDirectory(const std::string& path);
  static std::string FileName(const std::string& path);   // last component
  static std::string Stem(const std::string& path);       // file name without its last extension
  static std::string Extension(const std::string& path);  // lower case, without the dot
  static std::string Join(const std::string& dir, const std::string& name);
};

}  // namespace vt::tools
