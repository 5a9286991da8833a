// pack, then the level file read back with libzip directly (as any reader would): exactly the
// two entries, named by asset name, byte for byte; the same inputs give the same file; a chart
// with errors is refused and leaves nothing behind.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <map>

#include "platform/format/AudioFile.h"
#include "tools/SongSynth.h"
#include "tools/ToolRunner.h"

namespace vt::tools {
namespace {

using test::TempDir;
using test::ToolRunner;

// Returns the content by entry name. If the zip does not open, the failure is recorded and an
// empty map comes back, so the caller's size check fails as well instead of crashing.
std::map<std::string, std::string> ReadZip(const std::string& path) {
  std::map<std::string, std::string> out;
  int err = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_RDONLY, &err);
  if (!za) {
    ADD_FAILURE() << "zip_open failed: " << err;
    return out;
  }
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(za, zip_uint64_t(i), 0, &st);
    zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0);
    // st.size is the uncompressed size. Reading into a string of that length keeps zero bytes,
    // which the ogg data may contain.
    std::string data(st.size, '\0');
    EXPECT_EQ(zip_fread(f, data.data(), st.size), zip_int64_t(st.size));
    zip_fclose(f);
    out[st.name] = data;
  }
  zip_close(za);
  return out;
}

class PackTest : public ::testing::Test {
 protected:
  // Makes the two valid inputs, song.ogg and chart.json, that the tests pack or swap for a broken
  // one.
  void SetUp() override {
    AudioData click;
    SongSynth::RenderClick(120, 3, 0.5, click);
    std::string err;
    ASSERT_TRUE(format::AudioFile::Write(dir_ / "song.ogg", click, 0.3, 1, err)) << err;
    test::WriteFile(
        dir_ / "chart.json",
        R"({"ListNote": [{"type": 0, "ypos": 0, "typeothermap": 0}, {"type": 13, "ypos": 15, "typeothermap": 0},)"
        R"( {"type": 21, "ypos": 20, "typeothermap": 1}]})");
  }
  TempDir dir_;
};

TEST_F(PackTest, RoundTripsThroughLibzip) {
  // The id sets the entry names: 12 gives song_12 and level_12.
  auto r = ToolRunner::Run({"pack", "--id", "12", "--song", dir_ / "song.ogg", "--chart",
                            dir_ / "chart.json", "-o", dir_ / "datalevel_12"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto entries = ReadZip(dir_ / "datalevel_12");
  // The count and both names are asserted first, because operator[] on the map would quietly
  // insert an empty entry for a missing name.
  ASSERT_EQ(entries.size(), 2u);
  ASSERT_TRUE(entries.count("song_12"));
  ASSERT_TRUE(entries.count("level_12"));
  EXPECT_EQ(entries["song_12"], test::ReadFile(dir_ / "song.ogg"));
  EXPECT_EQ(entries["level_12"], test::ReadFile(dir_ / "chart.json"));
  // The song inside still decodes.
  std::vector<uint8_t> bytes(entries["song_12"].begin(), entries["song_12"].end());
  AudioData audio;
  std::string err;
  EXPECT_TRUE(format::AudioFile::ReadMemory(bytes, audio, err)) << err;
  // The click track was rendered 3 seconds long; 2.95 to 3.05 is accepted after encoding and
  // decoding.
  EXPECT_NEAR(audio.Seconds(), 3.0, 0.05);
}

// A fresh build tree has no content folder yet, and not every build tool makes it.
TEST_F(PackTest, WritesIntoAFolderThatDoesNotExistYet) {
  // Neither content nor levels exists under dir_, so pack has to create both.
  const std::string out = dir_ / "content/levels/datalevel_4";
  auto r = ToolRunner::Run({"pack", "--id", "4", "--song", dir_ / "song.ogg", "--chart",
                            dir_ / "chart.json", "-o", out});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadZip(out).size(), 2u);
}

TEST_F(PackTest, SameInputsGiveTheSameBytes) {
  // Two separate runs with different output names: neither the path nor anything else that changes
  // between runs may reach the bytes.
  for (const char* out : {"a", "b"})
    ASSERT_EQ(ToolRunner::Run({"pack", "--id", "3", "--song", dir_ / "song.ogg", "--chart",
                               dir_ / "chart.json", "-o", dir_ / out})
                  .status,
              0);
  EXPECT_EQ(test::ReadFile(dir_ / "a"), test::ReadFile(dir_ / "b"));
}

TEST_F(PackTest, RefusesBrokenInputsAndWritesNothing) {
  // The ypos falls from 5 to 2, which the linter reports as ypos-order.
  test::WriteFile(
      dir_ / "bad.json",
      R"({"ListNote": [{}, {"type": 13, "ypos": 5, "typeothermap": 0}, {"type": 13, "ypos": 2, "typeothermap": 0}]})");
  auto r = ToolRunner::Run({"pack", "--id", "1", "--song", dir_ / "song.ogg", "--chart",
                            dir_ / "bad.json", "-o", dir_ / "datalevel_1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("ypos-order"), std::string::npos) << r.err;
  test::WriteFile(dir_ / "notaudio.ogg", "definitely not audio");
  // Now the chart is good and the song is not. Both runs aim at datalevel_1, so the one existence
  // check below covers both refusals.
  auto r2 = ToolRunner::Run({"pack", "--id", "1", "--song", dir_ / "notaudio.ogg", "--chart",
                             dir_ / "chart.json", "-o", dir_ / "datalevel_1"});
  EXPECT_EQ(r2.status, 1);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "datalevel_1"));
  // A refused pack may not leave a partly written file under a temporary name either.
  for (auto& e : std::filesystem::directory_iterator(dir_.path()))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

}  // namespace
}  // namespace vt::tools
