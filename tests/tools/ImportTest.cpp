// import: a user's own song (MP3 here, with tags) becomes a song of the player's library in the
// game's data folder by default, or, for a server, a level file and a catalog entry whose run
// time matches the chart. Every refusal is one line and changes nothing.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/format/AudioFile.h"
#include "platform/format/Catalog.h"
#include "platform/format/Chart.h"
#include "platform/format/LevelFile.h"
#include "tools/Linter.h"
#include "tools/SongRecipe.h"
#include "tools/SongSynth.h"
#include "tools/ToolRunner.h"

namespace vt::tools {
namespace {

using test::TempDir;
using test::ToolRunner;

// Runs the import command on synthesized songs in a temporary folder and judges it by exit status,
// message text and the files left behind. The fixture writes a tagged song and a one-entry
// catalog; a test then imports into either a server's content folder and catalog or a player's
// data folder. Status 0 means imported, 1 a refused song or catalog, 2 wrong usage. Refusal tests
// compare the catalog's bytes before and after, or check that no catalog appeared, so the order of
// snapshot and run matters.
bool Mp3Writable() {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 1;
  info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  // MP3 support depends on how libsndfile was built, so it is asked at run time. The check covers
  // rate and channel count too, which is why both are filled in above.
  return sf_format_check(&info) != 0;
}

// The last line of a command's messages (progress lines come before it), with its newline.
std::string LastLine(const std::string& text) {
  // Starting the search at size - 2 steps over the final newline: for "a\nb\n" it starts at index
  // 2, finds the newline at 1 and returns "b\n". With fewer than two characters the subtraction
  // would wrap around, so such text is returned whole.
  std::size_t end = text.size() > 1 ? text.rfind('\n', text.size() - 2) : std::string::npos;
  return end == std::string::npos ? text : text.substr(end + 1);
}

// GoogleTest builds a new fixture object for each test, so catalogs and libraries changed by one
// test do not reach the next.
class ImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SongRecipe r;
    r.title = "My Own Song";
    r.artist = "Someone Else";
    r.bpm = 126;
    r.seed = 4242;
    AudioData audio;
    // 24 s keeps the song above the 20 s minimum that import enforces.
    SongSynth::Render(r, 24, audio, nullptr);
    std::string err;
    // Falls back to Ogg where MP3 cannot be written; the tests build file names from ext_ and so
    // work with both.
    ext_ = Mp3Writable() ? "mp3" : "ogg";
    ASSERT_TRUE(format::AudioFile::Write(dir_ / ("mine." + ext_), audio, 0.5, 3, err)) << err;
    // The entry has id 4 but sits at position 0, so a test can tell the next id (5) from the next
    // level number (1).
    test::WriteFile(
        dir_ / "catalog.json",
        R"({"Level": [{"id": 4, "name": "Built In", "singer": "Us", "timesong": 90, "status": 1, "sizeball": 4}]})");
  }
  TempDir dir_;
  std::string ext_;
};

// Covers both sources of a title: the song's tags when present, the options otherwise. The second
// import builds on the catalog the first one extended.
TEST_F(ImportTest, MakesALevelFileAndACatalogEntry) {
  auto r = ToolRunner::Run({"import", dir_ / ("mine." + ext_), "--content", dir_ / "content",
                            "--catalog", dir_ / "catalog.json", "--status", "2", "--title",
                            "Ignored", "--quiet"});
  ASSERT_EQ(r.status, 0) << r.err;
  format::Catalog cat;
  std::string err;
  ASSERT_TRUE(cat.Parse(test::ReadFile(dir_ / "catalog.json"), err)) << err;
  ASSERT_EQ(cat.entries.size(), 2u);
  const format::CatalogEntry& e = cat.entries[1];
  EXPECT_EQ(e.name, "My Own Song");  // the file's own tag wins over the option
  EXPECT_EQ(e.singer, "Someone Else");
  EXPECT_EQ(e.status, 2);
  // One more than the existing id 4, and not the level number, which is 1 here.
  EXPECT_EQ(e.id, 5);
  // Level id 1 (its place in the catalog): datalevel_1 with song_1 and level_1.
  std::string level = dir_ / "content/datalevel_1";
  std::map<std::string, std::vector<uint8_t>> entries;
  ASSERT_TRUE(format::LevelFile::ReadAll(level, entries, err)) << err;
  // Both names must be present before the map is indexed below, since indexing would silently add
  // an empty entry.
  ASSERT_TRUE(entries.count("song_1") && entries.count("level_1"));
  format::Chart chart;
  ASSERT_TRUE(chart.Parse(std::string(entries["level_1"].begin(), entries["level_1"].end()), err))
      << err;
  EXPECT_NEAR(e.timesong, chart.RunTime(), 0.001);
  EXPECT_EQ(e.sizeball, chart.sizeball);
  Linter lint;
  lint.LintLevelFile(level, 1);
  EXPECT_EQ(lint.Errors(), 0);
  // Options fill in where the file has no tags.
  AudioData plain;
  SongSynth::RenderClick(110, 22, 0.5, plain);
  // Cleared before writing so the WAV carries no title or artist that could win over the options.
  plain.title.clear();
  plain.artist.clear();
  ASSERT_TRUE(format::AudioFile::Write(dir_ / "plain.wav", plain, 0, 1, err)) << err;
  auto r2 = ToolRunner::Run({"import", dir_ / "plain.wav", "--content", dir_ / "content",
                             "--catalog", dir_ / "catalog.json", "--title", "Click Study",
                             "--artist", "Metronome", "--quiet"});
  ASSERT_EQ(r2.status, 0) << r2.err;
  ASSERT_TRUE(cat.Parse(test::ReadFile(dir_ / "catalog.json"), err));
  ASSERT_EQ(cat.entries.size(), 3u);
  EXPECT_EQ(cat.entries[2].name, "Click Study");
  EXPECT_EQ(cat.entries[2].singer, "Metronome");
  // Two entries existed before this import, so the new song takes position 2 and its level file
  // the same number.
  EXPECT_TRUE(std::filesystem::exists(dir_ / "content/datalevel_2"));
}

// Three different failures: unreadable audio, an unreadable catalog, and a song that would become
// level 0 without a place to put it.
TEST_F(ImportTest, RefusesWhatItCannotDoWithoutTouchingTheCatalog) {
  std::string before = test::ReadFile(dir_ / "catalog.json");
  test::WriteFile(dir_ / "noise.mp3", "not audio at all");
  auto r = ToolRunner::Run({"import", dir_ / "noise.mp3", "--content", dir_ / "content",
                            "--catalog", dir_ / "catalog.json", "--quiet"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(test::ReadFile(dir_ / "catalog.json"), before);
  test::WriteFile(dir_ / "broken.json", "{\"Level\": [");
  auto r2 = ToolRunner::Run({"import", dir_ / ("mine." + ext_), "--content", dir_ / "content",
                             "--catalog", dir_ / "broken.json", "--quiet"});
  EXPECT_EQ(r2.status, 1);
  // A catalog that does not parse must stay byte for byte as it was, not be replaced by a new one
  // holding just this song.
  EXPECT_EQ(test::ReadFile(dir_ / "broken.json"), "{\"Level\": [");
  // An empty catalog makes the song level 0, which ships inside the app: that needs --assets.
  auto r3 = ToolRunner::Run({"import", dir_ / ("mine." + ext_), "--content", dir_ / "content",
                             "--catalog", dir_ / "new.json", "--quiet"});
  EXPECT_EQ(r3.status, 1);
  EXPECT_NE(r3.err.find("--assets"), std::string::npos) << r3.err;
  // The three runs above were all given this folder, so its absence shows that none of them wrote
  // a level file before refusing.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "content"));
}

// With neither --content nor --catalog the song goes to the library under the data folder, first
// one named explicitly, then the default one.
TEST_F(ImportTest, ThePlayersLibraryIsTheDefaultAndTheSameSongIsRefusedByName) {
  const std::string song = dir_ / ("mine." + ext_);
  auto r = ToolRunner::Run({"import", song, "--data-dir", dir_ / "data", "--quiet"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("hash=", 0), 0u) << r.out;
  const std::string catalog = dir_ / "data/songs/catalog.json";
  auto lib = nlohmann::json::parse(test::ReadFile(catalog));
  ASSERT_EQ(lib["Level"].size(), 1u);
  EXPECT_EQ(lib["Level"][0]["name"], "My Own Song");
  // The catalog's "file" value is relative to the songs folder, beside the catalog itself.
  EXPECT_TRUE(
      std::filesystem::exists(dir_ / ("data/songs/" + lib["Level"][0]["file"].get<std::string>())));
  // The build's catalog and content are not touched.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "content"));

  const std::string before = test::ReadFile(catalog);
  // The copy has the same bytes under another name, so a match cannot rest on the file name. The
  // message gives the new file's name but the stored title and artist.
  std::filesystem::copy_file(song, dir_ / ("copy." + ext_));
  auto again = ToolRunner::Run({"import", dir_ / ("copy." + ext_), "--data-dir", dir_ / "data"});
  EXPECT_EQ(again.status, 1);
  // This run is not quiet, yet the whole error text is compared: the duplicate must be reported
  // without any progress line before it.
  EXPECT_EQ(again.err, "import: copy." + ext_ +
                           " is already in your songs as \"My Own Song\" by Someone Else\n");
  EXPECT_EQ(test::ReadFile(catalog), before);

  // Without --data-dir: the game's own default, $XDG_DATA_HOME/velotunnel.
  AudioData other;
  SongSynth::RenderClick(100, 22, 0.5, other);
  std::string err;
  ASSERT_TRUE(format::AudioFile::Write(dir_ / "click.ogg", other, 0.3, 9, err)) << err;
  const char* old = std::getenv("XDG_DATA_HOME");
  // Copied at once, because the setenv below may invalidate the pointer that getenv returned.
  std::string saved = old ? old : "";
  ::setenv("XDG_DATA_HOME", (dir_ / "xdg").c_str(), 1);
  auto plain = ToolRunner::Run({"import", dir_ / "click.ogg", "--quiet"});
  // Restored before the assertion that follows, since a failing ASSERT leaves the function and
  // later tests would inherit the temporary folder. A variable that was unset is removed again
  // rather than set to an empty string.
  if (old)
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_TRUE(std::filesystem::exists(dir_ / "xdg/velotunnel/songs/catalog.json"));
}

TEST_F(ImportTest, RefusalsAreOneLineAndLeaveTheLibraryAlone) {
  test::WriteFile(dir_ / "text.mp3", "hello, not a song\n");
  // A folder with an audio extension, so the name alone would pass for a song.
  std::filesystem::create_directories(dir_ / "folder.ogg");
  AudioData shortSong;
  SongSynth::RenderClick(120, 8, 0.5, shortSong);
  std::string err;
  ASSERT_TRUE(format::AudioFile::Write(dir_ / "short.wav", shortSong, 0, 1, err)) << err;
  struct Case {
    std::string file, message;
  };
  // The wording is compared exactly. A missing file is reported with its full path, the other
  // three by file name alone.
  const std::vector<Case> cases = {
      {"text.mp3", "import: text.mp3 is not an audio file (Ogg, MP3, FLAC or WAV)\n"},
      {"folder.ogg", "import: folder.ogg is a folder, not an audio file\n"},
      {"short.wav", "import: short.wav is too short to chart: 8.0 s (a song needs 20 s or more)\n"},
      {"none.ogg", "import: no such file: " + (dir_ / "none.ogg") + "\n"},
  };
  for (const Case& c : cases) {
    auto r = ToolRunner::Run({"import", dir_ / c.file, "--data-dir", dir_ / "data"});
    EXPECT_EQ(r.status, 1) << c.file;
    // Progress lines may come first as these runs are not quiet, so just the closing line is
    // compared.
    EXPECT_EQ(LastLine(r.err), c.message) << c.file;
    // The cases share one data folder; checking after each run shows which refusal created a
    // library.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "data/songs/catalog.json")) << c.file;
  }
  // The same checks for a server's catalog, and its own duplicate check by the song's bytes.
  auto r = ToolRunner::Run({"import", dir_ / "text.mp3", "--content", dir_ / "content", "--catalog",
                            dir_ / "catalog.json"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("text.mp3 is not an audio file"), std::string::npos) << r.err;
  // The refused text file took no place in the catalog, so this song becomes level 1, the number
  // the duplicate message below must name.
  ASSERT_EQ(ToolRunner::Run({"import", dir_ / ("mine." + ext_), "--content", dir_ / "content",
                             "--catalog", dir_ / "catalog.json", "--quiet"})
                .status,
            0);
  // Taken after the successful import, so the comparison below measures the repeated one alone.
  const std::string before = test::ReadFile(dir_ / "catalog.json");
  auto twice = ToolRunner::Run({"import", dir_ / ("mine." + ext_), "--content", dir_ / "content",
                                "--catalog", dir_ / "catalog.json", "--quiet"});
  EXPECT_EQ(twice.status, 1);
  EXPECT_NE(
      twice.err.find("is already in " + (dir_ / "catalog.json") + " as \"My Own Song\" (level 1)"),
      std::string::npos)
      << twice.err;
  EXPECT_EQ(test::ReadFile(dir_ / "catalog.json"), before);
  // Half of the server options is a usage error.
  EXPECT_EQ(
      ToolRunner::Run({"import", dir_ / ("mine." + ext_), "--content", dir_ / "content"}).status,
      2);
}

// Help that was asked for succeeds with an empty error stream, while a call without arguments must
// leave standard output empty.
TEST_F(ImportTest, HelpGoesToStandardOutput) {
  auto all = ToolRunner::Run({"--help"});
  EXPECT_EQ(all.status, 0);
  EXPECT_NE(all.out.find("import FILE"), std::string::npos) << all.out;
  EXPECT_TRUE(all.err.empty()) << all.err;
  auto import = ToolRunner::Run({"import", "--help"});
  EXPECT_EQ(import.status, 0);
  EXPECT_NE(import.out.find("--data-dir DIR"), std::string::npos) << import.out;
  EXPECT_NE(import.out.find("--content DIR"), std::string::npos) << import.out;
  EXPECT_TRUE(import.err.empty()) << import.err;
  // A usage error still goes to standard error, with status 2.
  auto none = ToolRunner::Run({});
  EXPECT_EQ(none.status, 2);
  EXPECT_TRUE(none.out.empty());
}

}  // namespace
}  // namespace vt::tools
