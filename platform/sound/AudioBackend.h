// AudioBackend: the small interface every audio output implements. Two exist: OpenAL Soft
// (OpenALAudioBackend) and the silent clock (SilentAudioBackend), which keeps exactly the same
// source semantics without a sound card. The game never sees which one runs.
// Needs: nothing. Main thread only.
#pragma once

#include <memory>
#include <string_view>

#include "platform/sound/AudioVoice.h"

namespace vt {

class AudioSource;

class AudioBackend : public std::enable_shared_from_this<AudioBackend> {
 public:
  virtual ~AudioBackend() = default;

  virtual std::string_view Name() const = 0;  // "openal" or "silent"
  virtual bool IsSilent() const = 0;

  // The voice reads the owner's clip and settings; it must not outlive the owner. It keeps the
  // backend alive, so backends can be swapped while old sources still exist.
  virtual std::unique_ptr<AudioVoice> CreateVoice(const AudioSource& owner) = 0;

  // Once per frame with the frame's unscaled delta time in seconds. The silent backend advances
  // its clocks by it; OpenAL refills streams and retires finished one-shots.
  virtual void Update(double dtUnscaled) = 0;

  // Seconds between the moment a source's reported position is mixed and the moment it is heard
  // (the output's buffering, as the device reports it); 0 where nothing is buffered or known.
  virtual double OutputLatency() const { return 0.0; }
};

}  // namespace vt
