// The run following its song: on an output whose clock runs apart from the frame clock (as a
// sound card's crystal does), the track keeps to what is heard; on the silent output, and with
// the lock off, it moves by the frame clock exactly as it always has.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "audio/MusicManager.h"
#include "platform/sound/AudioClip.h"
#include "platform/sound/AudioSource.h"
#include "platform/sound/SilentAudioBackend.h"
#include "track/TrackFixture.h"

using namespace vt;

namespace {

// A fake output clock: positions advance `rate` times as fast as the frames, and the output
// reports `latency` seconds of buffering.
class DriftingOutput : public SilentAudioBackend {
 public:
  DriftingOutput(double rate, double latency, bool silent)
      : rate_(rate), latency_(latency), silent_(silent) {}
  bool IsSilent() const override { return silent_; }
  void Update(double dt) override { SilentAudioBackend::Update(dt * rate_); }
  double OutputLatency() const override { return latency_; }

 private:
  double rate_, latency_;
  bool silent_;
};

class SongLockTest : public TrackFixture {
 protected:
  void StartWith(double rate, double latency, bool silent) {
    output = std::make_shared<DriftingOutput>(rate, latency, silent);
    source = std::make_unique<AudioSource>(output);
    if (!music) music = engine.CreateObject("MusicManager", ctx.root)->AddComponent<MusicManager>();
    music->aSource = source.get();
    music->LoadMusic(AudioClip::FromSamples("song", 8000, 1, std::vector<int16_t>(8000 * 70)));
    SetLevel(60.f, 1.f);
    Load(EvenRows(60, 10.0));  // last ypos 600: a minute
    spawn->StartNodeRun();
  }
  // One frame as the app runs it: the engine's step, then the output's clock.
  void Frame() {
    engine.Step(vt::Engine::kHeadlessStep);
    output->Update(vt::Engine::kHeadlessStep);
  }
  void TearDown() override {
    SpawnNode::audioLock = true;
    TrackFixture::TearDown();
  }

  std::shared_ptr<DriftingOutput> output;
  std::unique_ptr<AudioSource> source;
  MusicManager* music = nullptr;
};

TEST_F(SongLockTest, TheTrackKeepsToTheHeardSongOnADriftingOutput) {
  const double latency = 0.04;
  StartWith(1.005, latency, false);  // half a percent fast: 0.3 s over the minute
  double worst = 0.0;
  int frames = 0;
  while (spawn->sqNode.IsActive() && frames < 60 * 70) {
    engine.Step(vt::Engine::kHeadlessStep);
    // What the lock read in this frame, before the output moves on.
    const double heard = source->time() - latency;
    // From the moment the fit takes in the output's rate (two seconds of readings) on.
    if (frames > 180 && spawn->sqNode.IsActive())
      worst = std::max(worst, std::abs(spawn->sqNode.Elapsed() - heard));
    output->Update(vt::Engine::kHeadlessStep);
    ++frames;
  }
  EXPECT_LT(worst, 0.0005);
  EXPECT_TRUE(spawn->sqNode.IsComplete());
  // The run ends when the song reaches the run's length (as heard), not when the frames do.
  EXPECT_NEAR(frames / 60.0, (60.0 + latency) / 1.005, 2.0 / 60.0);
}

TEST_F(SongLockTest, PauseAndContinueHoldTheTrackWithTheSong) {
  StartWith(1.005, 0.0, false);
  for (int f = 0; f < 600; ++f) Frame();
  spawn->StopNodeMove();
  const float held = ContainerZ();
  for (int f = 0; f < 120; ++f) Frame();
  EXPECT_EQ(ContainerZ(), held);
  spawn->StartContinues();
  float last = held;
  for (int f = 0; f < 600; ++f) {
    Frame();
    // Steady onwards from where it stopped: never back, and at most a frame's catch-up with the
    // song (which the output had mixed a frame beyond the track when the pause came).
    EXPECT_LE(ContainerZ(), last);
    EXPECT_GT(ContainerZ(), last - 2.5f * 10.f / 60.f);  // a frame's travel is 10 units/s / 60
    last = ContainerZ();
  }
  EXPECT_NEAR(spawn->sqNode.Elapsed(), source->time(), 0.02);
}

TEST_F(SongLockTest, SilentOutputAndLockOffMoveByTheFrameClock) {
  for (bool silent : {true, false}) {
    SCOPED_TRACE(silent ? "silent output" : "lock off");
    SpawnNode::audioLock = silent;  // the silent output alone must be enough
    StartWith(1.005, 0.04, silent);
    for (int f = 0; f < 600; ++f) Frame();
    EXPECT_NEAR(spawn->sqNode.Elapsed(), 10.0, 1e-3);
    SpawnNode::audioLock = true;
  }
}

}  // namespace
