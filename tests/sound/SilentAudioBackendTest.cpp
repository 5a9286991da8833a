// The silent backend's clock: the position the game reads from a source must behave as a real
// output's would, frame by frame, because the track and the song are kept in step through it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "platform/sound/Audio.h"
#include "platform/sound/AudioSource.h"
#include "platform/sound/AudioWriter.h"
#include "platform/sound/SilentAudioBackend.h"
#include "sound/TestAudio.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

class SilentClock : public ::testing::Test {
 protected:
  std::shared_ptr<vt::SilentAudioBackend> backend = vt::SilentAudioBackend::Create();
  vt::AudioSource source{backend};
  std::shared_ptr<vt::AudioClip> clip = testaudio::Tone(2.0, 1000, 1);  // 2 s, kept tiny
  std::shared_ptr<vt::AudioClip> click = testaudio::Tone(0.1, 1000, 1, 200.0, "click");

  void SetUp() override { source.SetClip(clip); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) backend->Update(kFrame);
  }
};

TEST_F(SilentClock, PlayAdvancesByFrameTimeScaledByPitch) {
  struct Case {
    float pitch;
    double expected;  // position after 60 frames
  };
  for (Case c : {Case{1.0f, 1.0}, Case{1.5f, 1.5}, Case{0.5f, 0.5}, Case{0.0f, 0.0}}) {
    source.SetPitch(c.pitch);
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_DOUBLE_EQ(source.time(), 0.0);
    Frames(60);
    EXPECT_NEAR(source.time(), c.expected, 1e-9) << "pitch " << c.pitch;
  }
}

TEST_F(SilentClock, PauseHoldsAndUnPauseGoesOnFromThere) {
  source.Play();
  Frames(30);
  source.Pause();
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_TRUE(source.IsPaused());
  double held = source.time();
  EXPECT_NEAR(held, 0.5, 1e-9);
  Frames(120);
  EXPECT_DOUBLE_EQ(source.time(), held);
  source.UnPause();
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_DOUBLE_EQ(source.time(), held);
  Frames(30);
  EXPECT_NEAR(source.time(), 1.0, 1e-9);
  source.Resume();  // not paused: nothing changes
  EXPECT_TRUE(source.IsPlaying());
}

TEST_F(SilentClock, MutedSourceKeepsAdvancing) {
  source.Play();
  Frames(15);
  source.SetMute(true);
  EXPECT_TRUE(source.IsPlaying());
  Frames(45);
  EXPECT_NEAR(source.time(), 1.0, 1e-9);
  source.SetMute(false);
  EXPECT_NEAR(source.time(), 1.0, 1e-9);
}

TEST_F(SilentClock, StopsAtTheEndUnlessLooping) {
  source.Play();
  Frames(150);  // 2.5 s of a 2 s clip
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_FALSE(source.IsPaused());
  EXPECT_DOUBLE_EQ(source.time(), 0.0);

  source.SetLoop(true);
  source.Play();
  Frames(150);
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_NEAR(source.time(), 0.5, 1e-9);
}

TEST_F(SilentClock, PlayRestartsFromTheStartWhateverTheState) {
  source.Play();
  Frames(30);
  source.Play();
  EXPECT_DOUBLE_EQ(source.time(), 0.0);
  Frames(30);
  source.Pause();
  source.Play();
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_DOUBLE_EQ(source.time(), 0.0);
  source.Stop();
  EXPECT_FALSE(source.IsPlaying());
  source.UnPause();  // a stopped source does not start again
  EXPECT_FALSE(source.IsPlaying());
}

TEST_F(SilentClock, SetTimeSeeksAndClamps) {
  source.Play();
  source.SetTime(1.25);
  Frames(6);
  EXPECT_NEAR(source.time(), 1.35, 1e-9);
  source.SetTime(-3.0);
  EXPECT_DOUBLE_EQ(source.time(), 0.0);
  source.SetTime(std::numeric_limits<double>::quiet_NaN());
  EXPECT_DOUBLE_EQ(source.time(), 0.0);
  source.SetTime(99.0);  // clamped to the end: finishes at the next step
  EXPECT_DOUBLE_EQ(source.time(), 2.0);
  Frames(1);
  EXPECT_FALSE(source.IsPlaying());

  source.Pause();
  source.Play();
  source.Pause();
  source.SetTime(0.75);  // seeking a paused source keeps it paused there
  Frames(10);
  EXPECT_TRUE(source.IsPaused());
  EXPECT_DOUBLE_EQ(source.time(), 0.75);
}

TEST_F(SilentClock, OneShotsOverlapAndFollowTheSource) {
  source.PlayOneShot(click);
  source.PlayOneShot(click, 0.5f);
  EXPECT_EQ(source.ActiveOneShots(), 2);  // the second does not cut the first off
  EXPECT_FALSE(source.IsPlaying());       // one-shots are not the source's clip
  Frames(3);
  source.Pause();
  Frames(60);
  EXPECT_EQ(source.ActiveOneShots(), 2);  // paused with the source
  source.UnPause();
  Frames(6);
  EXPECT_EQ(source.ActiveOneShots(), 0);

  source.SetMute(true);
  source.PlayOneShot(click);  // silent but played
  source.PlayOneShot(nullptr);
  EXPECT_EQ(source.oneShotCount(), 3);
  EXPECT_EQ(source.ActiveOneShots(), 1);
  source.Stop();
  EXPECT_EQ(source.ActiveOneShots(), 0);
}

TEST_F(SilentClock, SettingsAreClamped) {
  source.SetVolume(1.7f);
  EXPECT_FLOAT_EQ(source.volume(), 1.0f);
  source.SetVolume(-0.2f);
  EXPECT_FLOAT_EQ(source.volume(), 0.0f);
  source.SetVolume(std::nanf(""));
  EXPECT_FLOAT_EQ(source.volume(), 0.0f);
  source.SetPitch(10.0f);
  EXPECT_FLOAT_EQ(source.pitch(), vt::AudioSource::kMaxPitch);
  source.SetPitch(-1.0f);
  EXPECT_FLOAT_EQ(source.pitch(), 0.0f);
}

TEST_F(SilentClock, ChangingTheClipStopsButTheSameClipDoesNot) {
  source.Play();
  Frames(10);
  source.SetClip(clip);
  EXPECT_TRUE(source.IsPlaying());
  source.SetClip(testaudio::Tone(1.0, 1000, 1));
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_DOUBLE_EQ(source.time(), 0.0);

  source.SetClip(nullptr);
  source.Play();  // nothing to play
  EXPECT_FALSE(source.IsPlaying());
  source.SetClip(vt::AudioClip::FromSamples("empty", 1000, 1, {}));
  source.Play();
  EXPECT_FALSE(source.IsPlaying());
}

TEST(Audio, HeadlessInitIsSilentAndUpdateDrivesDefaultSources) {
  EXPECT_FALSE(vt::Audio::Init(false));
  EXPECT_TRUE(vt::Audio::backend()->IsSilent());
  auto clip = testaudio::Tone(1.0, 1000, 1);
  {
    vt::AudioSource source;
    source.SetClip(clip);
    source.Play();
    for (int i = 0; i < 30; ++i) vt::Audio::Update(kFrame);
    EXPECT_NEAR(source.time(), 0.5, 1e-9);
    // Replacing the process's backend leaves existing sources working on the old one.
    vt::Audio::Shutdown();
    source.Pause();
    source.UnPause();
    EXPECT_TRUE(source.IsPlaying());
  }
  vt::Audio::Shutdown();
}

}  // namespace

namespace {

std::shared_ptr<vt::AudioClip> StillDecoding(const std::vector<uint8_t>& bytes) {
  vt::AudioDecodeLimits limits;
  limits.maxThreads = 2;  // one worker for everything after the first segment: slow enough
  std::string error;
  auto clip = vt::AudioClip::LoadMemoryWhilePlaying(bytes, "song_8", &error, limits);
  EXPECT_TRUE(clip) << error;
  return clip;
}

}  // namespace

TEST(SilentClockWhileDecoding, HoldsAtTheDecodedEndAndOtherwiseKeepsTime) {
  auto song = testaudio::Song(40.0, 48000);
  std::vector<uint8_t> bytes = vt::AudioWriter::WriteMemory(*song, vt::AudioFileFormat::OggOpus);
  ASSERT_FALSE(bytes.empty());
  auto backend = vt::SilentAudioBackend::Create();

  // A long frame right after the load must not carry the clock past what is decoded.
  {
    auto clip = StillDecoding(bytes);
    ASSERT_TRUE(clip);
    vt::AudioSource source(backend);
    source.SetClip(clip);
    source.Play();
    backend->Update(30.0);
    double decoded = static_cast<double>(clip->progress().ready) / clip->frequency;
    EXPECT_LE(source.time(), decoded + 1e-9);
    EXPECT_TRUE(source.IsPlaying());
    clip->WaitDecoded();
    backend->Update(1.0);  // and it carries on once the rest is there
    EXPECT_GT(source.time(), std::min(decoded, 29.0));
  }

  // While decoding stays ahead, the clock runs exactly as on a clip decoded whole.
  auto clip = StillDecoding(bytes);
  ASSERT_TRUE(clip);
  std::string error;
  auto whole = vt::AudioClip::LoadMemory(bytes.data(), bytes.size(), "song_8", &error);
  ASSERT_TRUE(whole) << error;
  vt::AudioSource growing(backend), decodedWhole(backend);
  growing.SetClip(clip);
  decodedWhole.SetClip(whole);
  growing.Play();
  decodedWhole.Play();
  const double step = 0.25;
  for (int i = 0; i < 200; ++i) {
    double next = growing.time() + step;
    while (clip->progress().ready <
           std::min<int64_t>(static_cast<int64_t>(next * clip->frequency) + 1, clip->samples)) {
      std::this_thread::yield();  // real time would give the decoder this long anyway
    }
    backend->Update(step);
    ASSERT_EQ(growing.time(), decodedWhole.time()) << "step " << i;
    ASSERT_EQ(growing.IsPlaying(), decodedWhole.IsPlaying()) << "step " << i;
  }
  EXPECT_FALSE(growing.IsPlaying());  // 50 s of steps: both ended at the song's end
}

TEST(SilentClockWhileDecoding, ADecodeErrorEndsTheSongWhereItsAudioEnds) {
  auto song = testaudio::Song(40.0, 22050);
  std::vector<uint8_t> bytes = vt::AudioWriter::WriteMemory(*song, vt::AudioFileFormat::Flac);
  ASSERT_FALSE(bytes.empty());
  bytes.resize(bytes.size() / 2);
  auto clip = StillDecoding(bytes);
  ASSERT_TRUE(clip);
  EXPECT_FALSE(clip->WaitDecoded());
  double end = static_cast<double>(clip->progress().end) / clip->frequency;
  ASSERT_LT(end, clip->length - 5.0);

  auto backend = vt::SilentAudioBackend::Create();
  vt::AudioSource source(backend);
  source.SetClip(clip);
  source.Play();
  source.SetTime(end - 0.1);
  backend->Update(0.05);
  EXPECT_TRUE(source.IsPlaying());
  backend->Update(0.1);
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_DOUBLE_EQ(source.time(), 0.0);

  source.SetLoop(true);
  source.Play();
  source.SetTime(end - 0.1);
  backend->Update(0.2);
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_NEAR(source.time(), 0.1, 1e-6);
}
