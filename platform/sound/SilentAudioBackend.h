// SilentAudioBackend: plays nothing but keeps every source's clock exactly as a sound card
// would, driven by the game's unscaled frame time: pitch scales how fast the position advances,
// a muted source advances, a paused one holds, a source stops at its clip's end unless it loops.
// Headless runs and tests use it; it is also the fallback when no audio device opens.
// Needs: nothing. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "platform/sound/AudioBackend.h"

namespace vt {

class SilentVoice;

class SilentAudioBackend : public AudioBackend {
 public:
  static std::shared_ptr<SilentAudioBackend> Create() {
    return std::make_shared<SilentAudioBackend>();
  }

  std::string_view Name() const override { return "silent"; }
  bool IsSilent() const override { return true; }
  std::unique_ptr<AudioVoice> CreateVoice(const AudioSource& owner) override;
  void Update(double dtUnscaled) override;

  // Voices register themselves; a voice removes itself when its source goes away.
  void Register(SilentVoice* voice);
  void Unregister(SilentVoice* voice);

 private:
  std::vector<SilentVoice*> voices_;
};

}  // namespace vt
