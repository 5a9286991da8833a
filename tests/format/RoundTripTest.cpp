// What the tools write, opened with the game's own readers: a level file packed by the tools'
// writer comes back through the game's bundle with the same bytes and entries, its chart gives
// the spawner the rows that were written, and a catalog written by the tools reads back in the
// game with every field.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "content/AssetBundler.h"
#include "content/DataManager.h"
#include "platform/bundle/LevelBundle.h"
#include "platform/format/Catalog.h"
#include "platform/format/Chart.h"
#include "platform/format/LevelFile.h"
#include "platform/sound/AudioWriter.h"
#include "run/SpawnNode.h"
#include "sound/TestAudio.h"

namespace {

using vt::format::Catalog;
using vt::format::Chart;
using vt::format::LevelFile;

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class RoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    source = testaudio::Song(1.5);
    song = vt::AudioWriter::WriteMemory(*source, vt::AudioFileFormat::OggVorbis);
    ASSERT_FALSE(song.empty());
    for (int k = 0; k < 70; ++k)
      chart.entries.push_back({k % 2 ? 13 : -20, 2.5 + 1.25 * k, k == 40 ? 1 : 0});
    chart.timesong = chart.RunTime();
    chart.sizeball = 3;
    chart.bpm = 128;
    chart.difficulty = "hard";
    chartText = chart.ToJson();
  }

  testaudio::TempDir dir;
  std::shared_ptr<vt::AudioClip> source;
  std::vector<uint8_t> song;
  Chart chart;
  std::string chartText;
};

TEST_F(RoundTrip, PackedLevelFileOpensInTheGameWithTheSameBytesAndEntries) {
  const std::string path = dir.File(LevelFile::FileName(7));
  std::string err;
  ASSERT_TRUE(LevelFile::Write(path, 7, song, chartText, err)) << err;
  // The same inputs give the same bytes.
  ASSERT_TRUE(LevelFile::Write(dir.File("again"), 7, song, chartText, err)) << err;
  const std::vector<uint8_t> bytes = ReadBytes(path);
  EXPECT_EQ(bytes, ReadBytes(dir.File("again")));

  // From disk, as a cached file, and from memory, as a download.
  std::string error;
  std::unique_ptr<vt::LevelBundle> bundles[] = {
      vt::LevelBundle::OpenFile(path, &error),
      vt::LevelBundle::OpenMemory(bytes, "download", &error)};
  for (auto& bundle : bundles) {
    ASSERT_TRUE(bundle) << error;
    EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string>{"song_7", "level_7"}));
    std::optional<std::string> text = bundle->LoadText("level_7", &error);
    ASSERT_TRUE(text) << error;
    EXPECT_EQ(*text, chartText);
    std::shared_ptr<vt::AudioClip> clip = bundle->LoadAudioClip("song_7", &error);
    ASSERT_TRUE(clip) << error;
    std::shared_ptr<vt::AudioClip> direct =
        vt::AudioClip::LoadMemory(song.data(), song.size(), "song_7");
    ASSERT_TRUE(direct);
    EXPECT_EQ(clip->frequency, direct->frequency);
    EXPECT_EQ(clip->channels, direct->channels);
    EXPECT_EQ(clip->data, direct->data);
    EXPECT_NEAR(clip->length, 1.5f, 0.05f);

    // The chart as the loader checks it and the spawner reads it.
    EXPECT_TRUE(AssetBundler::IsChartUsable(*text, &error)) << error;
    std::vector<InfoDataNode> rows;
    ASSERT_TRUE(SpawnNode::ReadChart(*text, 3.f, rows, error)) << error;
    ASSERT_EQ(rows.size(), chart.entries.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
      EXPECT_EQ(rows[k].type, chart.entries[k].type);
      EXPECT_EQ(rows[k].zpos, 3.f * static_cast<float>(chart.entries[k].ypos));
      EXPECT_EQ(rows[k].isTubeLight, chart.entries[k].typeothermap == 1);
    }
  }

  // Every entry byte for byte, as the linter reads them.
  std::map<std::string, std::vector<uint8_t>> entries;
  ASSERT_TRUE(LevelFile::ReadAll(path, entries, err)) << err;
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries["song_7"], song);
  EXPECT_EQ(std::string(entries["level_7"].begin(), entries["level_7"].end()), chartText);
}

TEST_F(RoundTrip, LevelFileReadsAreCappedAndChecked) {
  const std::string path = dir.File("datalevel_2");
  std::string err;
  ASSERT_TRUE(LevelFile::Write(path, 2, song, chartText, err)) << err;
  std::string error;
  auto file = LevelFile::OpenFile(path, &error);
  ASSERT_TRUE(file) << error;
  std::vector<uint8_t> out;
  EXPECT_FALSE(file->Read("song_2", song.size() - 1, out, &error));
  EXPECT_NE(error.find("over the limit"), std::string::npos) << error;
  EXPECT_FALSE(file->Read("song_3", LevelFile::kMaxEntryBytes, out, &error));
  EXPECT_NE(error.find("no such asset"), std::string::npos) << error;
  EXPECT_TRUE(file->Read("song_2", song.size(), out, &error)) << error;
  EXPECT_EQ(out, song);
  // A file cut short is refused by the game's reader and the linter's alike.
  std::vector<uint8_t> bytes = ReadBytes(path);
  bytes.resize(bytes.size() / 2);
  EXPECT_FALSE(LevelFile::OpenMemory(bytes, "cut", &error));
  EXPECT_FALSE(vt::LevelBundle::OpenMemory(bytes, "cut", &error));
  EXPECT_FALSE(LevelFile::Write(dir.File("bad"), -1, song, chartText, err));
}

TEST_F(RoundTrip, CatalogWrittenByTheToolsReadsBackInTheGame) {
  Catalog written;
  written.entries.push_back({4, "Glass Runner", "The Neons", 93.7494, 1, 4});
  written.entries.push_back({9, "Caf\xC3\xA9 \"Night\"", "A & B", 61.25, 2, 6});
  const std::string text = written.ToJson();
  EXPECT_EQ(written.NextId(), 10);

  Catalog back;
  std::string error;
  ASSERT_TRUE(back.Parse(text, error)) << error;
  EXPECT_EQ(back.ToJson(), text);
  std::vector<InfoDataLevel> levels;
  ASSERT_TRUE(DataManager::ParseCatalog(text, levels, &error)) << error;
  ASSERT_EQ(levels.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const auto& w = written.entries[k];
    EXPECT_EQ(levels[k].idLevel, w.id);
    EXPECT_EQ(levels[k].nameLevel, w.name);
    EXPECT_EQ(levels[k].singer, w.singer);
    // Written to the millisecond.
    EXPECT_NEAR(levels[k].timesong, w.timesong, 0.0005);
    EXPECT_EQ(levels[k].status, w.status);
    EXPECT_EQ(levels[k].sizeball, static_cast<float>(w.sizeball));
  }
}

}  // namespace
