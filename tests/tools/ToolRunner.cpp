// ToolRunner: see ToolRunner.h.
#include "tools/ToolRunner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

// Starts the tool with stdout and stderr sent to two files in a temporary folder, waits for it to
// end, then reads both files back. Using files means a child with much output cannot stall on a
// full pipe.
extern char** environ;

namespace vt::tools::test {

ToolResult ToolRunner::Run(const std::vector<std::string>& args) {
  ToolResult r;
  TempDir io;
  std::string outPath = io / "stdout", errPath = io / "stderr";
  std::vector<std::string> all = {Exe()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of `all`, so `all` must not grow or change before the
  // spawn; the null added below ends the list.
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid;
  int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return r;
  int st = 0;
  // A child ended by a signal keeps status -1, yet its output is still read.
  if (waitpid(pid, &st, 0) == pid && WIFEXITED(st)) r.status = WEXITSTATUS(st);
  r.out = ReadFile(outPath);
  r.err = ReadFile(errPath);
  return r;
}

TempDir::TempDir() {
  std::string base = std::filesystem::temp_directory_path().string() + "/vt-tools-XXXXXX";
  std::vector<char> buf(base.begin(), base.end());
  buf.push_back('\0');
  // mkdtemp fills in the X's in place, hence the writable, null-terminated copy. On failure
  // `path_` stays empty and the destructor removes nothing.
  if (mkdtemp(buf.data())) path_ = buf.data();
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void WriteFile(const std::string& path, const std::string& data) {
  std::ofstream f(path, std::ios::binary);
  f << data;
}

}  // namespace vt::tools::test
