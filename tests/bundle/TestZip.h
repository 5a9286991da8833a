// Writes zip archives with libzip for the level-file tests that need what the content format
// never writes (entries missing, extra, misnamed or compressed otherwise); well-formed level
// files come from vt::format::LevelFile::Write.
#pragma once

#include <zip.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testzip {

struct Entry {
  std::string name;
  std::vector<uint8_t> bytes;
  bool store = false;  // stored uncompressed rather than deflated
};

inline std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Returns an empty string on success, else libzip's message.
inline std::string Write(const std::string& path, const std::vector<Entry>& entries) {
  int code = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!za) return "zip_open failed: " + std::to_string(code);
  for (const auto& e : entries) {
    zip_source_t* src = zip_source_buffer(za, e.bytes.data(), e.bytes.size(), 0);
    zip_int64_t index = src ? zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      if (src) zip_source_free(src);
      std::string message = zip_strerror(za);
      zip_discard(za);
      return message;
    }
    zip_set_file_compression(za, static_cast<zip_uint64_t>(index),
                             e.store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
  }
  if (zip_close(za) != 0) {
    std::string message = zip_strerror(za);
    zip_discard(za);
    return message;
  }
  return {};
}

inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testzip
