// import: a user's own song (MP3 here, with tags) becomes a level file the game can load and a
// catalog entry whose run time matches the chart.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>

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

bool Mp3Writable() {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 1;
  info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  return sf_format_check(&info) != 0;
}

class ImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SongRecipe r;
    r.title = "My Own Song";
    r.artist = "Someone Else";
    r.bpm = 126;
    r.seed = 4242;
    AudioData audio;
    SongSynth::Render(r, 12, audio, nullptr);
    std::string err;
    ext_ = Mp3Writable() ? "mp3" : "ogg";
    ASSERT_TRUE(format::AudioFile::Write(dir_ / ("mine." + ext_), audio, 0.5, 3, err)) << err;
    test::WriteFile(
        dir_ / "catalog.json",
        R"({"Level": [{"id": 4, "name": "Built In", "singer": "Us", "timesong": 90, "status": 1, "sizeball": 4}]})");
  }
  TempDir dir_;
  std::string ext_;
};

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
  EXPECT_EQ(e.id, 5);
  // Level id 1 (its place in the catalog): datalevel_1 with song_1 and level_1.
  std::string level = dir_ / "content/datalevel_1";
  std::map<std::string, std::vector<uint8_t>> entries;
  ASSERT_TRUE(format::LevelFile::ReadAll(level, entries, err)) << err;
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
  SongSynth::RenderClick(110, 10, 0.5, plain);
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
  EXPECT_TRUE(std::filesystem::exists(dir_ / "content/datalevel_2"));
}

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
  EXPECT_EQ(test::ReadFile(dir_ / "broken.json"), "{\"Level\": [");
  // An empty catalog makes the song level 0, which ships inside the app: that needs --assets.
  auto r3 = ToolRunner::Run({"import", dir_ / ("mine." + ext_), "--content", dir_ / "content",
                             "--catalog", dir_ / "new.json", "--quiet"});
  EXPECT_EQ(r3.status, 1);
  EXPECT_NE(r3.err.find("--assets"), std::string::npos) << r3.err;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "content"));
}

}  // namespace
}  // namespace vt::tools
