// Audio: picks the audio backend for the process and steps it once per frame.
// Init(true) tries OpenAL Soft and falls back to the silent backend when no device opens;
// Init(false) (headless) uses the silent backend. Sources made afterwards play on it.
// Needs: SilentAudioBackend, OpenALAudioBackend, Log. Main thread only.
#pragma once

#include <memory>

#include "platform/sound/AudioBackend.h"

namespace vt {

class Audio {
 public:
  // Returns true when a real device opened.
  static bool Init(bool wantDevice);
  // A device was wanted and none opened: the game plays silently, and what needs to be heard
  // (the audio timing test) says so instead.
  static bool MissingDevice();
  // Once per frame, with the frame's unscaled delta time in seconds.
  static void Update(double dtUnscaled);
  // The current backend; a silent one is made on first use if Init was never called.
  static std::shared_ptr<AudioBackend> backend();
  // Replaces the backend for sources made from now on (tests).
  static void SetBackend(std::shared_ptr<AudioBackend> backend);
  // Drops the process's reference; the device closes once the last source is gone.
  static void Shutdown();
};

}  // namespace vt
