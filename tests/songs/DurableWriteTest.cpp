// Files the player would lose to a power cut: a song's level file and the library's catalog must
// reach the disk before they take their real names, and the rename itself must be flushed with
// the folder. This program watches the real fsync and rename calls (it defines both, records each
// call and passes it on to the C library), so the check is on what the code asks of the kernel.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/format/AudioFile.h"
#include "platform/songs/SongImporter.h"
#include "platform/songs/SongLibrary.h"
#include "tests/storage/TempFolder.h"
#include "tools/SongSynth.h"

namespace {

struct Call {
  std::string what;  // "fsync" or "rename"
  std::string path;  // fsync: the file or folder flushed; rename: the old name
  std::string to;    // rename: the new name
};

std::mutex& CallsLock() {
  static std::mutex m;
  return m;
}
std::vector<Call>& Calls() {
  static std::vector<Call> calls;
  return calls;
}

void Record(Call c) {
  std::lock_guard<std::mutex> lock(CallsLock());
  Calls().push_back(std::move(c));
}

std::string PathOfFd(int fd) {
  char buf[PATH_MAX];
  ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, std::size_t(n)) : std::string();
}

std::string Absolute(const char* p) {
  std::error_code ec;
  auto abs = std::filesystem::absolute(p, ec);
  return ec ? std::string(p) : abs.lexically_normal().string();
}

}  // namespace

extern "C" int fsync(int fd) {
  using Fn = int (*)(int);
  static Fn real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "fsync"));
  Record({"fsync", PathOfFd(fd), ""});
  return real(fd);
}

extern "C" int rename(const char* from, const char* to) {
  using Fn = int (*)(const char*, const char*);
  static Fn real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "rename"));
  Record({"rename", Absolute(from), Absolute(to)});
  return real(from, to);
}

namespace {

namespace fs = std::filesystem;

TEST(DurableWriteTest, LevelFilesAndTheCatalogAreFlushedBeforeAndAfterTheirRename) {
  TempFolder tmp;
  // Real paths: /tmp may be a link, and the kernel names descriptors by the resolved path.
  const fs::path root = fs::canonical(tmp.path);
  vt::SongLibrary library = vt::SongLibrary::InDataFolder(root / "data");
  // A WAV is encoded, so its level file is written by the level-file writer; an Ogg goes in as
  // it is. Both end in the same two renames.
  for (const char* name : {"take.wav", "take.ogg"}) {
    vt::format::AudioData audio;
    vt::tools::SongSynth::RenderClick(name[5] == 'w' ? 120 : 132, 22, 0.5, audio);
    std::string err;
    const fs::path src = root / name;
    ASSERT_TRUE(vt::format::AudioFile::Write(src.string(), audio, 0.3, 7, err)) << err;
    {
      std::lock_guard<std::mutex> lock(CallsLock());
      Calls().clear();
    }
    vt::MySongEntry e;
    ASSERT_TRUE(vt::SongImporter::Import(library, src.string(), {}, nullptr, e, err)) << err;
    std::vector<Call> calls;
    {
      std::lock_guard<std::mutex> lock(CallsLock());
      calls = Calls();
    }
    const std::string folder = library.Folder().lexically_normal().string();
    for (const fs::path& target : {library.LevelPath(e), library.CatalogPath()}) {
      SCOPED_TRACE(std::string(name) + " -> " + target.filename().string());
      auto rename = std::find_if(calls.begin(), calls.end(), [&](const Call& c) {
        return c.what == "rename" && c.to == target.lexically_normal().string();
      });
      ASSERT_NE(rename, calls.end()) << "written in place, not renamed";
      const std::string temp = rename->path;
      EXPECT_TRUE(std::any_of(calls.begin(), rename,
                              [&](const Call& c) { return c.what == "fsync" && c.path == temp; }))
          << "the temporary " << temp << " is not flushed before it is renamed";
      // ... and the folder after it, before anything else is renamed.
      auto next =
          std::find_if(rename + 1, calls.end(), [](const Call& c) { return c.what == "rename"; });
      EXPECT_TRUE(std::any_of(rename + 1, next, [&](const Call& c) {
        return c.what == "fsync" && c.path == folder;
      })) << "the folder is not flushed after the rename";
    }
  }
}

}  // namespace
