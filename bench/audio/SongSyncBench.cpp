// The song and the track in step: the run plays its song through MusicManager.PlayMusic and
// moves the track container by one linear tween lasting the song's run time, both started in the
// same frame, on a real-time 60 fps loop like the window's. At every frame the music source's
// playback position is compared with the movement's elapsed time; at the end of the movement the
// difference is what the player hears as the last row arriving early or late. Target: under 20 ms.
//
// Environment:
//   VT_SYNC_SONG=path     the song to play (a demo song, e.g. build/assets/song_0.ogg); default:
//                         a synthesised click track of VT_SYNC_SECONDS
//   VT_SYNC_SECONDS=s     run time in seconds (default 30; with a song file: its length, capped)
//   ALSOFT_DRIVERS=null   OpenAL Soft's null output where no sound card exists
// Counters: final_drift_ms (song position minus movement elapsed at the end), max_drift_ms
// (largest difference seen on the way), backend_openal (1 when a real OpenAL device played).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/AudioSourceComponent.h"
#include "audio/MusicManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/sound/Audio.h"
#include "platform/sound/AudioClip.h"
#include "platform/tween/Tweens.h"

using namespace vt;

namespace {

class AudioPump : public EngineSystem {
 public:
  void Step() override { Audio::Update(Time::unscaledDeltaTime); }
};

std::shared_ptr<AudioClip> ClickTrack(float seconds) {
  const int rate = 44100;
  std::vector<int16_t> pcm(static_cast<std::size_t>(seconds * rate));
  for (std::size_t i = 0; i < pcm.size(); ++i) {
    double t = static_cast<double>(i % (rate / 2)) / rate;  // a tick every half second
    pcm[i] = static_cast<int16_t>(8000.0 * std::exp(-t * 60.0) * std::sin(2.0 * M_PI * 1000.0 * t));
  }
  return AudioClip::FromSamples("clicks", rate, 1, std::move(pcm));
}

void BM_SongAgainstTrack(benchmark::State& state) {
  const char* songPath = std::getenv("VT_SYNC_SONG");
  const char* secondsEnv = std::getenv("VT_SYNC_SECONDS");
  float seconds = secondsEnv ? std::strtof(secondsEnv, nullptr) : 30.f;
  if (!(seconds > 1.f)) seconds = 30.f;

  bool device = Audio::Init(true);
  std::shared_ptr<AudioClip> clip;
  if (songPath) {
    std::string error;
    clip = AudioClip::LoadFile(songPath, &error);
    if (!clip) {
      state.SkipWithError(("cannot decode " + std::string(songPath) + ": " + error).c_str());
      return;
    }
    if (!secondsEnv) seconds = clip->length - 0.5f;
    seconds = std::min(seconds, clip->length - 0.1f);
  } else {
    clip = ClickTrack(seconds + 1.f);
  }

  double finalDrift = 0.0, maxDrift = 0.0;
  for (auto _ : state) {
    Time::Reset();
    auto engine = std::make_unique<Engine>();
    engine->Add(std::make_unique<AudioPump>(), Slot::Audio);
    GameObject* obj = engine->CreateObject("MusicManager");
    auto* music = obj->AddComponent<MusicManager>();
    music->aSource =
        &engine->CreateObject("aSource", obj)->AddComponent<AudioSourceComponent>()->source;
    music->LoadMusic(clip);
    GameObject* track = engine->CreateObject("track");

    // What SpawnNode.StartNodeRun does: the song from its start and the one linear movement.
    music->PlayMusic();
    bool done = false;
    double atEnd = 0.0;
    Tween run = DOLocalMoveZ(track->transform, -1000.f, seconds).SetEase(Ease::Linear);
    run.OnComplete([&] {
      atEnd = music->aSource->time();
      done = true;
    });

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    const auto frame = std::chrono::microseconds(16667);
    while (!done) {
      auto now = Clock::now();
      double dt = std::chrono::duration<double>(now - last).count();
      last = now;
      engine->Step(dt);
      if (!done && run.IsActive())
        maxDrift = std::max(maxDrift, std::abs(music->aSource->time() - run.Elapsed()));
      std::this_thread::sleep_until(now + frame);
    }
    finalDrift = atEnd - seconds;
    maxDrift = std::max(maxDrift, std::abs(finalDrift));
    engine.reset();
  }
  state.counters["final_drift_ms"] = finalDrift * 1000.0;
  state.counters["max_drift_ms"] = maxDrift * 1000.0;
  state.counters["backend_openal"] = device ? 1 : 0;
  state.counters["song_s"] = seconds;
  Audio::Shutdown();
}

BENCHMARK(BM_SongAgainstTrack)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
