// The build regenerates songs and charts on every machine and every run; they must come out as
// the same bytes, or level files would churn and cached downloads would no longer match.
#include <gtest/gtest.h>

#include "platform/format/AudioFile.h"
#include "tools/ToolRunner.h"

namespace vt::tools {
namespace {

using test::TempDir;
using test::ToolRunner;

TEST(DeterminismTest, SynthAndChartGiveIdenticalBytes) {
  TempDir dir;
  for (const char* name : {"a", "b"}) {
    std::string song = dir / (std::string(name) + ".ogg");
    auto s = ToolRunner::Run({"synth", "--demo", "2", "--seconds", "8", "-o", song, "--quiet"});
    ASSERT_EQ(s.status, 0) << s.err;
    auto c = ToolRunner::Run({"chart", song, "-o", dir / (std::string(name) + ".json"), "--quiet"});
    ASSERT_EQ(c.status, 0) << c.err;
    EXPECT_EQ(c.out.rfind("timesong=", 0), 0u) << c.out;
  }
  std::string a = test::ReadFile(dir / "a.ogg"), b = test::ReadFile(dir / "b.ogg");
  ASSERT_GT(a.size(), 10000u);
  EXPECT_TRUE(a == b) << "synth output differs between runs";
  EXPECT_EQ(test::ReadFile(dir / "a.json"), test::ReadFile(dir / "b.json"));
  // The file carries the song's tags, read the way import reads them.
  std::string title, artist, err;
  ASSERT_TRUE(format::AudioFile::ReadTags(dir / "a.ogg", title, artist, err)) << err;
  EXPECT_EQ(title, "Sunrise Drive");
  EXPECT_EQ(artist, "Aurora Bits");
}

TEST(DeterminismTest, DifferentSongsDiffer) {
  TempDir dir;
  ASSERT_EQ(
      ToolRunner::Run({"synth", "--demo", "0", "--seconds", "6", "-o", dir / "0.wav", "--quiet"})
          .status,
      0);
  ASSERT_EQ(
      ToolRunner::Run({"synth", "--demo", "1", "--seconds", "6", "-o", dir / "1.wav", "--quiet"})
          .status,
      0);
  EXPECT_NE(test::ReadFile(dir / "0.wav"), test::ReadFile(dir / "1.wav"));
}

TEST(DeterminismTest, OggSerialFixKeepsTheStreamValid) {
  TempDir dir;
  ASSERT_EQ(
      ToolRunner::Run({"synth", "--click", "120", "--seconds", "3", "-o", dir / "c.ogg", "--quiet"})
          .status,
      0);
  std::string bytes = test::ReadFile(dir / "c.ogg");
  // Decoders check the page checksums we rewrote.
  ASSERT_GT(bytes.size(), 100u);
  EXPECT_EQ(bytes.substr(0, 4), "OggS");
  format::AudioData audio;
  std::string err;
  ASSERT_TRUE(format::AudioFile::Read(dir / "c.ogg", audio, err)) << err;
  EXPECT_NEAR(audio.Seconds(), 3.0, 0.02);
  // Re-serialling is idempotent and keeps the file decodable; a truncated stream is rejected.
  std::vector<uint8_t> raw(bytes.begin(), bytes.end());
  std::vector<uint8_t> again = raw;
  ASSERT_TRUE(format::AudioFile::FixOggSerial(again, 0x56540000u | 120u));
  EXPECT_TRUE(again == raw);
  std::vector<uint8_t> cut(raw.begin(), raw.begin() + long(raw.size() / 2));
  EXPECT_FALSE(format::AudioFile::FixOggSerial(cut, 1));
}

TEST(DeterminismTest, BadOptionsAreReported) {
  auto r = ToolRunner::Run({"synth", "--demo", "99", "-o", "/tmp/never.ogg"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--demo"), std::string::npos) << r.err;
  auto u = ToolRunner::Run({"chart", "--bogus"});
  EXPECT_EQ(u.status, 2);
  EXPECT_NE(u.err.find("unknown option --bogus"), std::string::npos) << u.err;
  auto missing = ToolRunner::Run({"chart", "/nonexistent/file.ogg", "-o", "/tmp/never.json"});
  EXPECT_EQ(missing.status, 1);
}

}  // namespace
}  // namespace vt::tools
