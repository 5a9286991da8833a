// The beat tracker's network: the game's forward pass reproduces what the training script's
// PyTorch model computed from the same weights; on a click track decoded from Ogg its beat
// activation peaks on the clicks and its downbeat activation on the accented ones; a weights
// file that is not one gets a reason, never a crash or a half-loaded network.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/analysis/BeatNet.h"
#include "platform/format/AudioFile.h"
#include "tests/tools/BeatNetCheck.inc"
#include "tools/ToolRunner.h"

namespace vt::tools {
namespace {

using test::TempDir;

// The check input of tools/beats/train_beats.py: a 32-bit LCG, the same numbers in both.
BeatFeatures CheckInput() {
  BeatFeatures f;
  f.frames = std::size(kBeatNetCheck[0]);
  f.data.resize(f.frames * BeatFeatures::kDims);
  uint32_t state = 28;
  for (float& v : f.data) {
    state = state * 1664525u + 1013904223u;
    v = float(double(state >> 8) / 16777216.0 * 3.0);
  }
  return f;
}

TEST(BeatNetTest, ForwardPassMatchesTheTrainedModel) {
  std::string err;
  const BeatNet* net = BeatNet::BuiltIn(&err);
  ASSERT_NE(net, nullptr) << err;
  BeatActivation a = net->Run(CheckInput());
  ASSERT_EQ(a.beat.size(), std::size(kBeatNetCheck[0]));
  for (size_t t = 0; t < a.beat.size(); ++t) {
    ASSERT_NEAR(a.beat[t], kBeatNetCheck[0][t], 2e-4) << "beat, frame " << t;
    ASSERT_NEAR(a.downbeat[t], kBeatNetCheck[1][t], 2e-4) << "downbeat, frame " << t;
  }
}

TEST(BeatNetTest, ClickTrackFromOggPeaksOnTheClicks) {
  TempDir dir;
  ASSERT_EQ(test::ToolRunner::Run(
                {"synth", "--click", "120", "--seconds", "20", "-o", dir / "c.ogg", "--quiet"})
                .status,
            0);
  format::AudioData audio;
  std::string err;
  ASSERT_TRUE(format::AudioFile::Read(dir / "c.ogg", audio, err)) << err;
  const BeatNet* net = BeatNet::BuiltIn(&err);
  ASSERT_NE(net, nullptr) << err;
  const BeatActivation a = net->Run(ComputeBeatFeatures(audio.Mono(), audio.sampleRate));
  // Clicks every 0.5 s from 0.5 s, every fourth accented. In each half-second around a click
  // the beat activation is highest within 20 ms of it; over the bar the downbeat activation is
  // highest on the accented click.
  for (int k = 2; k < 36; ++k) {
    const double click = 0.5 * (k + 1);
    auto peak = [&](const std::vector<float>& v, double from, double to) {
      size_t lo = size_t(from * BeatFeatures::kFps), hi = size_t(to * BeatFeatures::kFps);
      return double(std::max_element(v.begin() + long(lo), v.begin() + long(hi)) - v.begin()) /
             BeatFeatures::kFps;
    };
    EXPECT_NEAR(peak(a.beat, click - 0.25, click + 0.25), click, 0.02) << "click at " << click;
    if (k % 4 == 3) {
      const double accent = click - 1.5;  // the first click of this bar
      EXPECT_NEAR(peak(a.downbeat, accent - 0.25, click + 0.25), accent, 0.02)
          << "bar from " << accent;
    }
  }
}

TEST(BeatNetTest, BrokenWeightsAreRefusedWithAReason) {
  // A well-formed blob of a tiny network (2 channels, 1 block, 3 taps), then broken ways.
  auto u32 = [](std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  auto blob = [&](uint32_t version, uint32_t dims, uint32_t count, float fill) {
    std::vector<uint8_t> b = {'V', 'T', 'B', 'N'};
    for (uint32_t v : {version, dims, 2u, 1u, 3u, count}) u32(b, v);
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t bits;
      std::memcpy(&bits, &fill, 4);
      u32(b, bits);
    }
    return b;
  };
  const uint32_t dims = BeatFeatures::kDims, good = 3 * dims * 2 + 2 + (12 + 2 + 4 + 2) + 4 + 2;
  BeatNet net;
  std::string err;
  ASSERT_TRUE(net.Load(blob(1, dims, good, 0.1f).data(), blob(1, dims, good, 0.1f).size(), err))
      << err;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  std::vector<uint8_t> truncated = blob(1, dims, good, 0.1f);
  truncated.resize(truncated.size() - 6);
  std::vector<uint8_t> foreign = blob(1, dims, good, 0.1f);
  foreign[0] = 'X';
  const Case cases[] = {
      {"empty", {}, "no VTBN header"},
      {"foreign", foreign, "no VTBN header"},
      {"newer", blob(2, dims, good, 0.1f), "version 2"},
      {"other features", blob(1, dims + 1, good, 0.1f), "features per frame"},
      {"truncated", truncated, "truncated"},
      {"short count", blob(1, dims, good - 1, 0.1f), "truncated"},
      {"not a number", blob(1, dims, good, std::nanf("")), "not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BeatNet broken;
    err.clear();
    EXPECT_FALSE(broken.Load(c.bytes.data(), c.bytes.size(), err));
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    EXPECT_EQ(broken.Parameters(), 0u);
    EXPECT_TRUE(broken.Run(CheckInput()).beat.empty());
  }
  // From a file: the path is in the reason.
  TempDir dir;
  { std::ofstream(dir / "w.bin", std::ios::binary) << "VTBN?"; }
  err.clear();
  EXPECT_FALSE(net.LoadFile(dir / "w.bin", err));
  EXPECT_NE(err.find("w.bin"), std::string::npos) << err;
  EXPECT_FALSE(net.LoadFile(dir / "missing.bin", err));
  EXPECT_NE(err.find("missing.bin"), std::string::npos) << err;
}

}  // namespace
}  // namespace vt::tools
