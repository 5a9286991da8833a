// A small scene for the music and effect players: an engine stepped at the headless 1/60 s, the
// silent audio backend clocked once per frame after the tweens (as the app does), and helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioSourceComponent.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/sound/Audio.h"
#include "platform/sound/AudioClip.h"
#include "platform/sound/SilentAudioBackend.h"

namespace audiotest {

// Advances every source's clock with the frame just played, like the app's audio clock (slot
// Audio).
class AudioClock : public vt::EngineSystem {
 public:
  void Step() override { vt::Audio::Update(vt::Time::unscaledDeltaTime); }
};

// A silent clip of `seconds` at a low rate: long enough for any cycle, small in memory.
inline std::shared_ptr<vt::AudioClip> SilentClip(float seconds, const std::string& name = "clip") {
  const int rate = 1000;
  return vt::AudioClip::FromSamples(
      name, rate, 1, std::vector<int16_t>(static_cast<std::size_t>(seconds * rate), 0));
}

class AudioScene : public ::testing::Test {
 protected:
  void SetUp() override {
    vt::Time::Reset();
    vt::Audio::SetBackend(vt::SilentAudioBackend::Create());
    engine = std::make_unique<vt::Engine>();
    engine->Add(std::make_unique<AudioClock>(), vt::Slot::Audio);
  }
  void TearDown() override {
    engine.reset();
    vt::Time::Reset();
    vt::Audio::Shutdown();
  }

  vt::AudioSource* MakeSource(vt::GameObject* owner) {
    return &engine->CreateObject("aSource", owner)->AddComponent<AudioSourceComponent>()->source;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Step(vt::Engine::kHeadlessStep);
  }
  // Whole frames for a span of game time at the headless step.
  static int FramesFor(double seconds) { return static_cast<int>(seconds * 60.0 + 0.5); }
  void Seconds(double s) { Frames(FramesFor(s)); }

  std::unique_ptr<vt::Engine> engine;
};

}  // namespace audiotest
