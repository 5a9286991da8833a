// libFuzzer target: the player's library catalog (platform/songs' SongLibrary), the one file of
// the library a player or another program may edit by hand. Any bytes as songs/catalog.json: Load
// lists only playable entries or refuses the whole file with a reason; Add and Remove never throw
// whatever the elements hold; a song added to a usable catalog is listed afterwards under an id
// of its own and is gone again after Remove; a catalog that is no catalog is never overwritten.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/songs/SongLibrary.h"

namespace fs = std::filesystem;

namespace {

// One library folder per process, in memory where the system has a RAM disk: every change is
// flushed to disk, which a real disk would make the slowest part of each input.
const fs::path& Folder() {
  static const fs::path folder = [] {
    fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path f = base / ("vt-fuzz-library-" + std::to_string(::getpid()));
    fs::create_directories(f);
    // Level files the catalog may name, so entries get as far as the file check.
    std::ofstream(f / "mysong_0123456789abcdef") << "level";
    std::ofstream(f / "mysong_aaaaaaaaaaaaaaaa") << "level";
    return f;
  }();
  return folder;
}

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  vt::SongLibrary library(Folder());
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::ofstream(library.CatalogPath(), std::ios::binary | std::ios::trunc) << text;

  std::vector<vt::MySongEntry> listed;
  std::vector<std::string> problems;
  const bool usable = library.Load(listed, &problems);
  if (!usable) {
    FUZZ_CHECK(listed.empty() && problems.size() == 1);
  }
  for (const vt::MySongEntry& e : listed) {
    FUZZ_CHECK(e.hash.size() == 64 && !e.name.empty() && e.id >= 0 && e.sizeball >= 1);
    FUZZ_CHECK(e.status >= 0 && e.status <= 2 && e.timesong > 0);
    FUZZ_CHECK(e.file.find('/') == std::string::npos && fs::exists(library.LevelPath(e)));
    FUZZ_CHECK(vt::SongLibrary::FindByHash(listed, e.hash) == &e);  // no song twice
  }

  vt::MySongEntry added;
  added.hash = std::string(64, 'f');
  added.file = "mysong_0123456789abcdef";
  added.name = "Fuzzed";
  added.singer = "Nobody";
  added.timesong = 30;
  added.sizeball = 4;
  added.id = vt::SongLibrary::NextId(listed);
  std::string err;
  const bool ok = library.Add(added, err);
  if (!usable) {
    FUZZ_CHECK(!ok && Slurp(library.CatalogPath()) == text);
    return 0;
  }
  std::vector<vt::MySongEntry> after;
  FUZZ_CHECK(library.Load(after));
  if (ok) {
    const vt::MySongEntry* found = vt::SongLibrary::FindByHash(after, added.hash);
    FUZZ_CHECK(found && found->id == added.id && added.id >= 1);
    for (const vt::MySongEntry& e : after) FUZZ_CHECK(&e == found || e.id != added.id);
  } else {
    // Refused only for a song the file already names (listed or not) or a failed write.
    FUZZ_CHECK(!err.empty());
  }
  FUZZ_CHECK(library.Remove(added.hash, err));
  FUZZ_CHECK(library.Load(after));
  FUZZ_CHECK(vt::SongLibrary::FindByHash(after, added.hash) == nullptr);
  // Remove takes the level files of the entries it drops; the next input finds them again, and
  // nothing else of the folder is ever deleted.
  FUZZ_CHECK(fs::exists(library.CatalogPath()));
  std::ofstream(Folder() / "mysong_0123456789abcdef") << "level";
  std::ofstream(Folder() / "mysong_aaaaaaaaaaaaaaaa") << "level";
  return 0;
}
