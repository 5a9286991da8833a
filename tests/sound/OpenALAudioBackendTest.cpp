// A smoke test of the OpenAL backend on a real OpenAL Soft device. With no sound card the "null"
// output is asked for, which mixes in real time without hardware; if even that does not open,
// the test is skipped. Waits poll for a state with a generous deadline; nothing asserts speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "platform/device/Log.h"
#include "platform/sound/Audio.h"
#include "platform/sound/AudioSource.h"
#include "platform/sound/AudioWriter.h"
#include "platform/sound/OpenALAudioBackend.h"
#include "sound/TestAudio.h"

namespace {

class OpenALSmoke : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ALSOFT_DRIVERS", "null", 0);  // keep a real device if the tester chose one
    std::string error;
    backend = vt::OpenALAudioBackend::Create(&error);
    if (!backend) GTEST_SKIP() << "no OpenAL device: " << error;
  }

  // Steps the backend until done() holds or 10 s pass; returns done().
  bool WaitFor(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      backend->Update(1.0 / 60.0);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }

  std::shared_ptr<vt::OpenALAudioBackend> backend;
};

TEST_F(OpenALSmoke, StreamsPausesSeeksAndEnds) {
  // Longer than the stream's buffers hold at once, so playing it through needs refills; once
  // as PCM, once decoded as it plays.
  auto tone = testaudio::Tone(1.6, 44100, 2);
  ASSERT_GT(tone->samples,
            vt::OpenALAudioBackend::kStreamBuffers * vt::OpenALAudioBackend::kStreamChunkFrames);
  std::string error;
  auto streamed = vt::AudioClip::StreamMemory(
      vt::AudioWriter::WriteMemory(*tone, vt::AudioFileFormat::Flac), "tone", &error);
  ASSERT_TRUE(streamed && streamed->streamed()) << error;
  for (const auto& clip : {tone, streamed}) {
    vt::AudioSource source(backend);
    source.SetClip(clip);
    source.SetPitch(2.0f);
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    ASSERT_TRUE(WaitFor([&] { return source.time() > 0.2; }));

    source.Pause();
    EXPECT_TRUE(source.IsPaused());
    double held = source.time();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    backend->Update(0.1);
    EXPECT_DOUBLE_EQ(source.time(), held);

    source.SetTime(0.5);
    EXPECT_NEAR(source.time(), 0.5, 1e-3);
    source.SetMute(true);  // muted output still runs
    source.UnPause();
    ASSERT_TRUE(WaitFor([&] { return source.time() > 1.2; }));  // beyond the first queue
    ASSERT_TRUE(WaitFor([&] { return !source.IsPlaying(); }));
    EXPECT_DOUBLE_EQ(source.time(), 0.0);
  }
}

TEST_F(OpenALSmoke, AStreamNeverPlaysPastTheDecodedAudio) {
  // A song whose file breaks off half way: the header promises 40 s, 20 s decode.
  auto song = testaudio::Song(40.0, 22050);
  std::vector<uint8_t> bytes = vt::AudioWriter::WriteMemory(*song, vt::AudioFileFormat::Flac);
  ASSERT_FALSE(bytes.empty());
  bytes.resize(bytes.size() / 2);
  vt::AudioDecodeLimits limits;
  limits.maxThreads = 2;
  std::string error;
  auto clip = vt::AudioClip::LoadMemoryWhilePlaying(bytes, "song_9", &error, limits);
  ASSERT_TRUE(clip) << error;
  vt::AudioSource source(backend);
  source.SetClip(clip);
  source.SetPitch(2.0f);
  source.Play();
  // Seeking towards the end before it is decoded waits there instead of playing zeros.
  source.SetTime(30.0);
  EXPECT_FALSE(clip->WaitDecoded());
  double end = static_cast<double>(clip->progress().end) / clip->frequency;
  ASSERT_LT(end, 25.0);
  source.SetTime(end - 0.3);
  double furthest = 0.0;
  ASSERT_TRUE(WaitFor([&] {
    furthest = std::max(furthest, source.time());
    return !source.IsPlaying();
  }));
  EXPECT_LE(furthest, end + 1e-6);
  EXPECT_DOUBLE_EQ(source.time(), 0.0);
}

TEST_F(OpenALSmoke, OneShotsOverlapAndRetire) {
  auto click = testaudio::Tone(0.05, 44100, 1, 1000.0, "click");
  vt::AudioSource source(backend);
  source.PlayOneShot(click);
  source.PlayOneShot(click, 0.3f);
  EXPECT_EQ(source.ActiveOneShots(), 2);
  ASSERT_TRUE(WaitFor([&] { return source.ActiveOneShots() == 0; }));

  // More one-shots than the pool holds: the oldest give way, nothing breaks.
  for (int i = 0; i < vt::OpenALAudioBackend::kOneShotSources + 5; ++i) source.PlayOneShot(click);
  EXPECT_EQ(source.ActiveOneShots(), vt::OpenALAudioBackend::kOneShotSources);
  source.Stop();
  EXPECT_EQ(source.ActiveOneShots(), 0);
}

TEST_F(OpenALSmoke, LoopingWrapsAround) {
  auto clip = testaudio::Tone(0.3, 44100, 2);
  vt::AudioSource source(backend);
  source.SetClip(clip);
  source.SetLoop(true);
  source.SetPitch(3.0f);
  source.Play();
  // Position passes the end and comes back near the start while still playing.
  bool wentLate = WaitFor([&] { return source.time() > 0.2; });
  ASSERT_TRUE(wentLate);
  ASSERT_TRUE(WaitFor([&] { return source.time() < 0.1; }));
  EXPECT_TRUE(source.IsPlaying());
}

TEST_F(OpenALSmoke, InitWithADevicePicksOpenAL) {
  backend.reset();
  vt::Log::SetEcho(false);
  vt::Log::Drain();
  EXPECT_TRUE(vt::Audio::Init(true));
  EXPECT_EQ(vt::Audio::backend()->Name(), "openal");
  auto lines = vt::Log::Drain();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("Audio: OpenAL output on ", 0), 0u) << lines[0];
  vt::Audio::Shutdown();
  vt::Log::SetEcho(true);
}

}  // namespace
