// OpenALAudioBackend: sound output through OpenAL Soft. Each AudioSource gets its own OpenAL
// source that streams its clip through a few small buffers (so a song is not held twice, once
// as the clip and once inside OpenAL); one-shots play from per-clip buffers on a small shared
// pool of extra sources, and the oldest one-shot gives way when the pool is full.
// Needs: OpenAL Soft (in the .cpp only), Log. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/sound/AudioBackend.h"

namespace vt {

class OpenALAudioBackend : public AudioBackend {
 public:
  static constexpr int kOneShotSources = 16;
  static constexpr int kStreamBuffers = 6;         // per source
  static constexpr int kStreamChunkFrames = 8192;  // per buffer: ~0.19 s at 44.1 kHz

  // Opens the default device; nullptr and a message when none opens.
  static std::shared_ptr<OpenALAudioBackend> Create(std::string* error);
  ~OpenALAudioBackend() override;

  std::string_view Name() const override { return "openal"; }
  bool IsSilent() const override { return false; }
  std::unique_ptr<AudioVoice> CreateVoice(const AudioSource& owner) override;
  void Update(double dtUnscaled) override;
  double OutputLatency() const override;

  const std::string& deviceName() const;

  struct Impl;  // OpenAL state; public so the voices in the .cpp can reach it

 private:
  OpenALAudioBackend();
  std::unique_ptr<Impl> impl_;
};

}  // namespace vt
