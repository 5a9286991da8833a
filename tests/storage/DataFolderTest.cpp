// DataFolder on a real temporary folder: where it is, name checks, listing, atomic writes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "platform/storage/DataFolder.h"
#include "storage/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Apart from path resolution, which is checked on plain values, these tests build a DataFolder
// inside their own TempFolder, so they share no files. Outcomes are checked through the folder's
// own calls and, where those would not show a file or subfolder, through std::filesystem. Two
// tests fork a child that rewrites a file without end, kill it with SIGKILL and then inspect what
// is left on disk.
TEST(DataFolderTest, ResolvesOverrideThenXdgThenHome) {
  struct Case {
    std::string overrideDir;
    const char* xdg;
    const char* home;
    std::string expected;
  };
  // The override is taken as it stands, while the XDG and home results get the program's own
  // subfolder. An XDG value that is unset, empty or relative falls through to home.
  const Case cases[] = {
      {"/tmp/given", "/xdg", "/home/u", "/tmp/given"},
      {"", "/xdg", "/home/u", "/xdg/velotunnel"},
      {"", nullptr, "/home/u", "/home/u/.local/share/velotunnel"},
      {"", "", "/home/u", "/home/u/.local/share/velotunnel"},
      {"", "relative/xdg", "/home/u", "/home/u/.local/share/velotunnel"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(vt::DataFolder::ResolvePath(c.overrideDir, c.xdg, c.home), fs::path(c.expected))
        << c.overrideDir << " | " << (c.xdg ? c.xdg : "(unset)");
}

TEST(DataFolderTest, RefusesNamesThatLeaveTheFolder) {
  for (const char* good : {"datalevel_12", "datalevel_0", "a.b", ".hidden"})
    EXPECT_TRUE(vt::DataFolder::IsValidName(good)) << good;
  // The explicit length 5 keeps the embedded null in the last name. Without it the string would
  // end at "nul" and no longer test that case.
  const std::string bad[] = {
      "", ".", "..", "../escape", "a/b", "/etc/passwd", "a..b", "x\\y", std::string("nul\0x", 5)};
  for (const std::string& name : bad) EXPECT_FALSE(vt::DataFolder::IsValidName(name)) << name;

  TempFolder temp;
  // The folder sits one level below the temporary one, so an escaping "../escape" would land where
  // the check below looks and the cleanup still reaches.
  vt::DataFolder folder(temp.path / "data");
  EXPECT_FALSE(folder.WriteText("../escape", "x"));
  EXPECT_FALSE(folder.Delete("../data"));
  EXPECT_FALSE(folder.Exists(".."));
  EXPECT_FALSE(folder.ReadBytes("../escape").has_value());
  EXPECT_FALSE(fs::exists(temp.path / "escape"));
  // PathOf has no error result; an empty path is how it reports a refused name.
  EXPECT_TRUE(folder.PathOf("a/b").empty());
}

TEST(DataFolderTest, WriteCreatesFolderReplacesWholeAndLeavesNoTemporaryFile) {
  TempFolder temp;
  vt::DataFolder folder(temp.path / "nested" / "data");
  EXPECT_TRUE(folder.ListFiles().empty());  // missing folder lists nothing
  EXPECT_FALSE(folder.Exists("datalevel_3"));

  std::vector<std::uint8_t> big(3 << 20);
  // The factor 31 is odd, so each run of 256 bytes holds every byte value once: 7, 38, 69 and so
  // on. Zeros and line ends are therefore part of the round trip.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 31 + 7);
  ASSERT_TRUE(folder.WriteFile("datalevel_3", big));
  EXPECT_TRUE(folder.Exists("datalevel_3"));
  EXPECT_EQ(folder.ReadBytes("datalevel_3"), big);

  // A shorter replacement must not keep the old tail.
  ASSERT_TRUE(folder.WriteText("datalevel_3", "short"));
  EXPECT_EQ(folder.ReadText("datalevel_3"), "short");
  ASSERT_TRUE(folder.WriteText("empty", ""));
  EXPECT_EQ(folder.ReadText("empty"), "");
  // The exact comparison also covers leftovers: ListFiles returns temporary names too, so one left
  // behind would show up as an extra entry.
  EXPECT_EQ(folder.ListFiles(), (std::vector<std::string>{"datalevel_3", "empty"}));

  // "short" has 5 bytes, so a cap of 4 refuses the whole read instead of returning "shor".
  EXPECT_FALSE(folder.ReadText("datalevel_3", 4).has_value());  // over the read cap
  EXPECT_FALSE(folder.ReadText("missing").has_value());
}

TEST(DataFolderTest, ListsAndDeletesOnlyFilesLyingDirectlyInIt) {
  TempFolder temp;
  vt::DataFolder folder(temp.path);
  folder.WriteText("datalevel_1", "one");
  folder.WriteText("datalevel_12", "twelve");
  fs::path prefs = folder.SubFolder("prefs");
  ASSERT_FALSE(prefs.empty());
  // The unnamed stream closes at the end of this statement, so the file is complete before the
  // checks run.
  std::ofstream(prefs / "prefs.db") << "keep me";
  fs::create_directory(temp.path / "datalevel_9");  // a folder, even one with a level's name

  EXPECT_EQ(folder.ListFiles(), (std::vector<std::string>{"datalevel_1", "datalevel_12"}));
  EXPECT_FALSE(folder.Exists("datalevel_9"));
  EXPECT_FALSE(folder.Delete("datalevel_9"));

  EXPECT_TRUE(folder.Delete("datalevel_1"));
  EXPECT_TRUE(folder.Delete("datalevel_1"));  // already gone still counts as gone
  // Only datalevel_12 is left to count; the two subfolders are neither deleted nor counted.
  EXPECT_EQ(folder.DeleteAllFiles(), 1);
  EXPECT_TRUE(folder.ListFiles().empty());
  EXPECT_TRUE(fs::exists(prefs / "prefs.db"));
  EXPECT_TRUE(fs::is_directory(temp.path / "datalevel_9"));
}

TEST(DataFolderTest, KilledWriterLeavesOldOrNewContentNeverHalf) {
  TempFolder temp;
  vt::DataFolder folder(temp.path);
  // The versions differ in both letter and length, so a cut or mixed file matches neither: 2 MiB
  // of 'n', for example, fails both comparisons.
  const std::string oldContent(1 << 20, 'o');
  const std::string newContent(4 << 20, 'n');
  ASSERT_TRUE(folder.WriteText("datalevel_5", oldContent));

  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child must never leave this block. Otherwise it would run the rest of the test and its
  // TempFolder destructor would delete the folder the parent is using.
  if (child == 0) {
    ::close(ready[0]);
    char go = 1;
    (void)!::write(ready[1], &go, 1);
    for (;;) folder.WriteText("datalevel_5", newContent);
  }
  ::close(ready[1]);
  char go = 0;
  // Blocks until the child is about to start writing, so the sleep below is not spent on process
  // startup. If the child died first, the read would return 0 and fail the test.
  ASSERT_EQ(::read(ready[0], &go, 1), 1);
  ::close(ready[0]);
  // The kill lands somewhere in a write; whatever the moment, the real name holds one whole
  // version.
  ::usleep(20000);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);

  auto text = folder.ReadText("datalevel_5");
  ASSERT_TRUE(text.has_value());
  // Compared as a plain condition, so a failure prints the size and not megabytes of text.
  EXPECT_TRUE(*text == oldContent || *text == newContent) << "size " << text->size();
}

// Filters ListFiles by name only, so it can also be called while another process is writing to the
// folder.
std::vector<std::string> Temporaries(const vt::DataFolder& folder) {
  std::vector<std::string> found;
  for (const std::string& name : folder.ListFiles())
    if (vt::DataFolder::IsTemporaryName(name)) found.push_back(name);
  return found;
}

TEST(DataFolderTest, TemporariesOfWritesCutShortAreRemovedAtTheNextStart) {
  TempFolder temp;
  vt::DataFolder folder(temp.path);
  ASSERT_TRUE(folder.WriteText("datalevel_2", "cached"));

  // A writer killed in the middle of a large write, as a kill during a download's save does.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // At 64 MiB a write lasts long enough for the polling below, about once a millisecond, to
    // catch its temporary file.
    const std::string big(64 << 20, 'b');
    for (;;) folder.WriteText("datalevel_3", big);
  }
  bool seen = false;
  for (int i = 0; i < 5000 && !seen; ++i) {
    seen = !Temporaries(folder).empty();
    if (!seen) ::usleep(1000);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ASSERT_TRUE(seen) << "the writer never made its temporary";
  // Listed afresh once the writer is gone, because the names seen while polling may have changed
  // before the kill.
  std::vector<std::string> left = Temporaries(folder);
  ASSERT_EQ(left.size(), 1u);
  // A temporary name starts with a dot, the target name and the writer's process id: process 4321
  // gives ".datalevel_3.4321.".
  EXPECT_EQ(left[0].rfind(".datalevel_3." + std::to_string(child) + ".", 0), 0u) << left[0];

  // A write of another process still running keeps its file, unless it is far too old for
  // that (the process id has been reused); names that only look alike are not ours to delete.
  const std::string running = ".datalevel_4." + std::to_string(::getppid()) + ".0.tmp";
  const std::string runningButOld = ".datalevel_5." + std::to_string(::getppid()) + ".1.tmp";
  // Each name misses one part of the pattern: the target and numbers, a numeric process id, the
  // leading dot, or the second number.
  const std::string lookalikes[] = {".hidden.tmp", ".datalevel_6.x.0.tmp", "datalevel_7.1.2.tmp",
                                    ".datalevel_8.12.tmp"};
  for (const std::string& name : {running, runningButOld}) std::ofstream(temp.path / name) << "x";
  for (const std::string& name : lookalikes) std::ofstream(temp.path / name) << "x";
  // Two hours back puts the file past the age up to which a running process id protects it.
  fs::last_write_time(temp.path / runningButOld,
                      fs::file_time_type::clock::now() - std::chrono::hours(2));

  // The two are the killed child's file and the old one, whose process id still belongs to a
  // running process.
  EXPECT_EQ(folder.RemoveStaleTemporaries(), 2);
  EXPECT_FALSE(fs::exists(temp.path / left[0]));
  EXPECT_FALSE(fs::exists(temp.path / runningButOld));
  EXPECT_TRUE(fs::exists(temp.path / running));
  for (const std::string& name : lookalikes) EXPECT_TRUE(fs::exists(temp.path / name)) << name;
  EXPECT_EQ(folder.ReadText("datalevel_2"), "cached");
  EXPECT_FALSE(folder.Exists("datalevel_3"));
}

}  // namespace
