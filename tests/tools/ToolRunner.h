// ToolRunner: runs velotunnel-tools as a child process for the tests (exit status, stdout and
// stderr captured to files) and gives each test a fresh temporary folder that is removed after.
#pragma once

#include <string>
#include <vector>

namespace vt::tools::test {

struct ToolResult {
  int status = -1;  // exit status; -1 when the process could not run or was killed
  std::string out;
  std::string err;
};

class ToolRunner {
 public:
  static std::string Exe() { return VT_TOOLS_EXE; }
  static ToolResult Run(const std::vector<std::string>& args);
};

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& data);

}  // namespace vt::tools::test
