// The music player on the silent backend: the 16 s preview cycle and its rewind, the stop fade,
// the run's song (cut-off stop fade, clock tied to the pitch), pause and resume, muted playback.
#include "AudioTestScene.h"
#include "audio/MusicManager.h"

using audiotest::AudioScene;
using audiotest::SilentClip;

namespace {

class MusicManagerTest : public AudioScene {
 protected:
  void SetUp() override {
    AudioScene::SetUp();
    vt::GameObject* obj = engine->CreateObject("MusicManager");
    music = obj->AddComponent<MusicManager>();
    music->aSource = MakeSource(obj);
    source = music->aSource;
    song = SilentClip(120.f, "song");
    music->LoadMusic(song);
  }

  MusicManager* music = nullptr;
  vt::AudioSource* source = nullptr;
  std::shared_ptr<vt::AudioClip> song;
};

TEST_F(MusicManagerTest, LoadMusicPutsTheSongInSilentlyWithoutPlaying) {
  auto other = SilentClip(10.f, "other");
  music->LoadMusic(other);
  EXPECT_EQ(music->SongPlay, other);
  EXPECT_EQ(source->clip(), other);
  EXPECT_FLOAT_EQ(source->volume(), 0.f);
  Frames(10);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(MusicManagerTest, PreviewCycleRisesHoldsFallsAndRewindsEverySixteenSeconds) {
  music->MainMusic_Play();
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_FLOAT_EQ(source->volume(), 0.f);

  Frames(90);  // 1.5 s: halfway up the default (out-quad) fade
  EXPECT_NEAR(source->volume(), 0.75f, 0.01f);
  Frames(91);  // 3 s (and a frame, past the float sum of the steps)
  EXPECT_FLOAT_EQ(source->volume(), 1.f);
  Frames(597);  // nearly 13 s: the end of the hold
  EXPECT_FLOAT_EQ(source->volume(), 1.f);
  EXPECT_NEAR(source->time(), 778.0 / 60.0, 1e-3);
  Frames(92);  // 14.5 s: halfway down
  EXPECT_NEAR(source->volume(), 0.25f, 0.01f);
  Frames(85);  // 15.92 s: the clip has played on through the whole cycle
  EXPECT_NEAR(source->time(), 955.0 / 60.0, 1e-3);
  EXPECT_GT(source->volume(), 0.f);

  Frames(7);  // just past 16 s: back to the start of the clip, the next cycle rising from 0
  EXPECT_LT(source->time(), 0.1);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_LT(source->volume(), 0.05f);
  Frames(180);
  EXPECT_FLOAT_EQ(source->volume(), 1.f);
  EXPECT_NEAR(source->time(), 3.0 + 2.0 / 60.0, 0.05);
}

TEST_F(MusicManagerTest, StopEndsTheLoopAndFadesOutLinearlyInAQuarterSecond) {
  music->MainMusic_Play();
  Seconds(5);
  music->MainMusic_Stop();
  Frames(6);  // 0.1 s of 0.25 s, linear
  EXPECT_NEAR(source->volume(), 0.6f, 0.01f);
  EXPECT_TRUE(source->IsPlaying());
  Frames(10);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_FLOAT_EQ(source->volume(), 0.f);
  // The loop is over: no fade-in comes back, no cycle restarts the clip.
  Seconds(20);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_FLOAT_EQ(source->volume(), 0.f);
}

TEST_F(MusicManagerTest, PlayMusicCutsOffAStopFadeStillRunning) {
  music->MainMusic_Play();
  Seconds(5);
  music->MainMusic_Stop();
  Frames(6);
  music->PlayMusic();
  EXPECT_FLOAT_EQ(source->volume(), 1.f);
  EXPECT_DOUBLE_EQ(source->time(), 0.0);
  Frames(30);  // past the moment the cut-off fade would have stopped the source
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_FLOAT_EQ(source->volume(), 1.f);
  EXPECT_NEAR(source->time(), 0.5, 1e-3);
}

TEST_F(MusicManagerTest, PlayMusicTiesTheGameClockToThePitch) {
  source->SetPitch(1.5f);
  music->PlayMusic();
  EXPECT_FLOAT_EQ(vt::Time::timeScale, 1.5f);
  Frames(60);
  EXPECT_NEAR(source->time(), 1.5, 1e-3);
  EXPECT_NEAR(vt::Time::time, 1.5, 1e-3);  // scaled game time runs with the song
  music->ResetMusic();
  EXPECT_FLOAT_EQ(source->pitch(), 1.f);
  EXPECT_FLOAT_EQ(vt::Time::timeScale, 1.f);
}

TEST_F(MusicManagerTest, PauseAndResumeContinueExactlyWhereTheSongStopped) {
  music->PlayMusic();
  Frames(120);
  music->PauseMusic(true);
  const double at = source->time();
  EXPECT_NEAR(at, 2.0, 1e-3);
  Frames(180);
  EXPECT_TRUE(source->IsPaused());
  EXPECT_DOUBLE_EQ(source->time(), at);
  music->PauseMusic(false);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_DOUBLE_EQ(source->time(), at);
  Frames(60);
  EXPECT_NEAR(source->time(), at + 1.0, 1e-6);
}

TEST_F(MusicManagerTest, MutedPreviewAndRunSongKeepAdvancing) {
  music->MainMusic_Play();
  music->VolumeMute(true);
  Seconds(5);
  EXPECT_TRUE(source->IsMuted());
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_NEAR(source->time(), 5.0, 1e-3);
  EXPECT_FLOAT_EQ(source->volume(), 1.f);  // the cycle went on under the mute
  music->VolumeMute(false);
  EXPECT_FALSE(source->IsMuted());
  EXPECT_NEAR(source->time(), 5.0, 1e-3);

  music->VolumeMute(true);
  music->PlayMusic();
  Frames(60);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_NEAR(source->time(), 1.0, 1e-3);
  music->VolumeMute(false);
  EXPECT_FLOAT_EQ(source->volume(), 1.f);
  EXPECT_NEAR(source->time(), 1.0, 1e-3);
}

TEST_F(MusicManagerTest, ReturnAfterACrashStartsThePreviewFromTheClipStart) {
  music->PlayMusic();
  Seconds(2);
  music->PauseMusic(true);  // the crash; no continue
  Seconds(3);
  music->MainMusic_Play();
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_DOUBLE_EQ(source->time(), 0.0);
  EXPECT_FLOAT_EQ(source->volume(), 0.f);
}

TEST_F(MusicManagerTest, PlayingThePreviewAgainReplacesTheOldLoopAndItsStop) {
  music->MainMusic_Play();
  Seconds(5);
  music->MainMusic_Stop();
  Frames(3);
  music->MainMusic_Play();  // back in the menu before the stop fade ended
  Seconds(4);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_FLOAT_EQ(source->volume(), 1.f);
  EXPECT_NEAR(source->time(), 4.0, 1e-3);
}

TEST_F(MusicManagerTest, MusicWinFadesOutInOneSecondAndStops) {
  music->PlayMusic();
  music->MusicWin();
  Frames(30);
  EXPECT_NEAR(source->volume(), 0.5f, 0.01f);
  Frames(35);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_FLOAT_EQ(source->volume(), 0.f);
}

TEST_F(MusicManagerTest, WithoutASourceEveryOperationLogsAndDoesNothing) {
  music->aSource = nullptr;
  music->MainMusic_Play();
  music->MainMusic_Stop();
  music->PlayMusic();
  music->PauseMusic(true);
  music->VolumeMute(true);
  music->MusicWin();
  music->ResetMusic();
  music->LoadMusic(song);
  Frames(30);
  EXPECT_EQ(music->SongPlay, song);
}

}  // namespace
