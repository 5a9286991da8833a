// Level files: real zip archives holding real encoded songs, read back from disk and from
// memory, and every way a downloaded file can be broken.
#include <gtest/gtest.h>

#include <random>

#include "bundle/TestZip.h"
#include "platform/bundle/LevelBundle.h"
#include "platform/format/LevelFile.h"
#include "platform/sound/AudioWriter.h"
#include "sound/TestAudio.h"

namespace {

using testaudio::TempDir;
using testzip::Bytes;

// Stored and compared byte for byte: the tests expect this exact text back, and its length, 75
// bytes, sets the text cap in the size-limit test.
const std::string kChart =
    R"({"nodes":[{"type":1,"pos":12.5,"light":0},{"type":3,"pos":14.0,"light":1}]})";

// Gives each test its own valid level file: a one-second song is encoded as Ogg Vorbis, packed
// with kChart under level number 3, then read back so that tests can open it by path or damage a
// copy of its bytes. Inside this namespace the plain name LevelFile means this fixture, so the
// writer has to be called by its qualified name.
class LevelFile : public ::testing::Test {
 protected:
  void SetUp() override {
    song = testaudio::Song(1.0);
    ogg = vt::AudioWriter::WriteMemory(*song, vt::AudioFileFormat::OggVorbis);
    // A fatal failure here keeps the test body from running, so no test goes on with a song that
    // was not encoded.
    ASSERT_FALSE(ogg.empty());
    path = dir.File("datalevel_3");
    std::string err;
    ASSERT_TRUE(vt::format::LevelFile::Write(path, 3, ogg, kChart, err)) << err;
    zipBytes = testzip::ReadFile(path);
  }

  TempDir dir;
  std::shared_ptr<vt::AudioClip> song;
  std::vector<uint8_t> ogg;
  std::string path;
  std::vector<uint8_t> zipBytes;
};

TEST_F(LevelFile, LoadsSongAndChartByExactNameAndKeepsThemAfterClose) {
  std::string error;
  auto bundle = vt::LevelBundle::OpenFile(path, &error);
  ASSERT_TRUE(bundle) << error;
  EXPECT_TRUE(bundle->Contains("song_3"));
  EXPECT_TRUE(bundle->Contains("level_3"));
  // Lookup is case-sensitive and takes whole names, so a mere prefix such as "song_" finds
  // nothing.
  EXPECT_FALSE(bundle->Contains("Song_3"));
  EXPECT_FALSE(bundle->Contains("song_"));

  auto clip = bundle->LoadAudioClip("song_3", &error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->name, "song_3");
  EXPECT_EQ(clip->frequency, 44100);
  EXPECT_EQ(clip->channels, 2);
  EXPECT_NEAR(clip->length, 1.0, 0.01);
  // Vorbis is lossy, so loudness is compared within a tolerance rather than sample by sample.
  EXPECT_NEAR(testaudio::Rms(*clip), testaudio::Rms(*song), 0.03);
  EXPECT_EQ(bundle->LoadAudioClip("song_3"), clip);  // one clip per asset

  auto chart = bundle->LoadText("level_3", &error);
  ASSERT_TRUE(chart) << error;
  EXPECT_EQ(*chart, kChart);

  // A loaded clip has to outlive its bundle: its samples are noted before Close and must be
  // unchanged after it, while a new load has to fail and say why.
  auto before = clip->data;
  bundle->Close();
  EXPECT_FALSE(bundle->IsOpen());
  EXPECT_EQ(clip->data, before);
  EXPECT_FALSE(bundle->LoadText("level_3", &error));
  EXPECT_NE(error.find("closed"), std::string::npos) << error;
}

TEST_F(LevelFile, OpensFromMemoryTheSameWay) {
  std::string error;
  auto bundle = vt::LevelBundle::OpenMemory(zipBytes, "download of level 3", &error);
  ASSERT_TRUE(bundle) << error;
  // Vector equality also checks the order: the song comes before the chart.
  EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string>{"song_3", "level_3"}));
  auto clip = bundle->LoadAudioClip("song_3", &error);
  ASSERT_TRUE(clip) << error;
  auto chart = bundle->LoadText("level_3", &error);
  ASSERT_TRUE(chart) << error;
  EXPECT_EQ(*chart, kChart);
}

TEST_F(LevelFile, SongMayBeInAnyFormatTheDecoderReads) {
  for (vt::AudioFileFormat format : {vt::AudioFileFormat::Wav, vt::AudioFileFormat::Flac,
                                     vt::AudioFileFormat::OggOpus, vt::AudioFileFormat::Mp3}) {
    // An encoder may be absent from a build; that format is then skipped rather than failed.
    if (!vt::AudioWriter::CanWrite(format)) continue;
    auto encoded = vt::AudioWriter::WriteMemory(*testaudio::Tone(0.5, 48000, 2), format);
    ASSERT_FALSE(encoded.empty());
    std::string file = dir.File("datalevel_7");
    // The chart goes in first and the song is stored uncompressed, so loading may not depend on
    // entry order or on deflate. Each pass replaces the archive of the one before.
    ASSERT_EQ(testzip::Write(file, {{"level_7", Bytes("{}")}, {"song_7", encoded, true}}), "");
    std::string error;
    auto bundle = vt::LevelBundle::OpenFile(file, &error);
    ASSERT_TRUE(bundle) << error;
    auto clip = bundle->LoadAudioClip("song_7", &error);
    ASSERT_TRUE(clip) << static_cast<int>(format) << ": " << error;
    EXPECT_EQ(clip->frequency, 48000);
    // The tolerance is wider than for Vorbis above because codecs such as MP3 can pad the sound to
    // whole frames.
    EXPECT_NEAR(clip->length, 0.5, 0.06);
  }
}

TEST_F(LevelFile, BrokenFilesGiveClearErrorsAndWriteNothing) {
  std::mt19937 rng(11);
  std::vector<uint8_t> noise(5000);
  for (auto& b : noise) b = static_cast<uint8_t>(rng());
  // A zip keeps its central directory at the end, so the first half has entry data but no
  // directory to open.
  std::vector<uint8_t> truncated(zipBytes.begin(), zipBytes.begin() + zipBytes.size() / 2);
  std::vector<uint8_t> html = Bytes("<html><body>404 Not Found</body></html>");

  struct OpenCase {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* hint;
  };
  std::vector<OpenCase> cases = {
      {"random bytes", noise, "not a level file"},
      {"first half of a level file", truncated, "not a level file"},
      {"an error page", html, "not a level file"},
      {"nothing", {}, "empty"},
  };
  auto listing = dir.Listing();
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(vt::LevelBundle::OpenMemory(c.bytes, "datalevel_3", &error)) << c.what;
    EXPECT_NE(error.find(c.hint), std::string::npos) << c.what << ": " << error;

    std::string file = dir.File("broken");
    testzip::WriteFile(file, c.bytes);
    // Taken after the broken file is written, so the later comparison shows only what OpenFile
    // itself leaves behind.
    listing = dir.Listing();
    // Without this, the message from OpenMemory would still be here and the non-empty check below
    // could pass on stale text.
    error.clear();
    auto bundle = vt::LevelBundle::OpenFile(file, &error);
    // libzip reads a zero-length file as an empty archive; either way it holds no level.
    EXPECT_FALSE(bundle) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_EQ(dir.Listing(), listing) << c.what;
  }
  std::string error;
  EXPECT_FALSE(vt::LevelBundle::OpenFile(dir.File("datalevel_99"), &error));
  EXPECT_NE(error.find("no such file"), std::string::npos) << error;
}

TEST_F(LevelFile, MissingWrongAndOversizedAssetsAreErrors) {
  vt::LevelBundleLimits limits;
  // One byte too small for the chart (74 against 75), while the audio cap leaves the song room.
  // Opening still has to succeed, since the caps are expected to act when an asset is loaded.
  limits.maxTextBytes = kChart.size() - 1;
  limits.maxAudioBytes = ogg.size() + 100;
  std::string error;
  auto bundle = vt::LevelBundle::OpenFile(path, &error, limits);
  ASSERT_TRUE(bundle) << error;

  struct Case {
    const char* what;
    bool audio;
    std::string name;
    const char* hint;
  };
  // The explicit length 9 keeps the NUL and the "x" in the name. A lookup that stopped at the NUL
  // would find "level_3" and report the size limit instead of a missing asset. The chart requested
  // as a song is well under the audio cap, so it must fail on its format.
  for (const Case& c :
       {Case{"missing song", true, "song_4", "no such asset"},
        Case{"missing chart", false, "level_4", "no such asset"},
        Case{"name with a NUL", false, std::string("level_3\0x", 9), "no such asset"},
        Case{"chart as a song", true, "level_3", "not a readable audio format"},
        Case{"chart over the cap", false, "level_3", "over the limit"}}) {
    error.clear();
    bool loaded = c.audio ? bundle->LoadAudioClip(c.name, &error) != nullptr
                          : bundle->LoadText(c.name, &error).has_value();
    EXPECT_FALSE(loaded) << c.what;
    EXPECT_NE(error.find(c.hint), std::string::npos) << c.what << ": " << error;
  }
  // The failed loads before this must not leave the bundle unusable.
  EXPECT_TRUE(bundle->LoadAudioClip("song_3", &error)) << error;  // within its own cap

  limits.maxAudioBytes = ogg.size() - 1;
  auto tight = vt::LevelBundle::OpenFile(path, &error, limits);
  ASSERT_TRUE(tight);
  EXPECT_FALSE(tight->LoadAudioClip("song_3", &error));
  EXPECT_NE(error.find("over the limit"), std::string::npos) << error;
}

TEST_F(LevelFile, DamagedEntryDataIsCaughtByTheChecksum) {
  // A stored (uncompressed) chart, so flipping one byte changes content without breaking deflate.
  std::string file = dir.File("datalevel_5");
  // The 2000 leading spaces make the data easy to find in the archive: the search looks for the
  // first 100 of them, and 1000 bytes further on is still padding, where the flip turns a space
  // (0x20) into 0x00.
  std::string chart = std::string(2000, ' ') + kChart;
  ASSERT_EQ(testzip::Write(file, {{"level_5", Bytes(chart), true}}), "");
  auto bytes = testzip::ReadFile(file);
  auto at = std::search(bytes.begin(), bytes.end(), chart.begin(), chart.begin() + 100);
  ASSERT_NE(at, bytes.end());
  *(at + 1000) ^= 0x20;
  std::string error;
  auto bundle = vt::LevelBundle::OpenMemory(bytes, "datalevel_5", &error);
  ASSERT_TRUE(bundle) << error;  // the directory is intact
  EXPECT_FALSE(bundle->LoadText("level_5", &error));
  EXPECT_NE(error.find("damaged"), std::string::npos) << error;
}

TEST_F(LevelFile, EveryTruncationAndRandomDamageFailsCleanly) {
  // Tries every 61st length from zero, the empty input, and stays below the full size, so no pass
  // sees the whole file.
  for (size_t cut = 0; cut < zipBytes.size(); cut += 61) {
    std::vector<uint8_t> part(zipBytes.begin(), zipBytes.begin() + cut);
    std::string error;
    auto bundle = vt::LevelBundle::OpenMemory(part, "cut", &error);
    if (!bundle) continue;
    // A cut file may still open, but at least one of its two assets must then fail to load.
    EXPECT_FALSE(bundle->LoadAudioClip("song_3") && bundle->LoadText("level_3"))
        << "cut at " << cut;
  }
  // Random damage must never crash; whatever still loads came through the checksum intact.
  std::mt19937 rng(5);
  for (int round = 0; round < 150; ++round) {
    std::vector<uint8_t> damaged = zipBytes;
    // The XOR value lies between 1 and 255, never 0, so each hit changes its byte; two hits on the
    // same byte can still cancel out.
    for (int k = 0; k < 4; ++k)
      damaged[rng() % damaged.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
    std::string error;
    auto bundle = vt::LevelBundle::OpenMemory(damaged, "damaged", &error);
    if (!bundle) continue;
    // The result is ignored on purpose: the call only has to survive the damage, as the song may
    // or may not load.
    bundle->LoadAudioClip("song_3", &error);
    auto chart = bundle->LoadText("level_3", &error);
    // A missing chart is accepted, for example when the damage hit its name or data; one that
    // loads must be exact.
    if (chart) {
      EXPECT_EQ(*chart, kChart);
    }
  }
}

}  // namespace
