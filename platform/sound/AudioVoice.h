// AudioVoice: what a backend keeps for one AudioSource (an OpenAL source and its stream, or the
// silent backend's clock). Made by AudioBackend::CreateVoice; only AudioSource talks to it.
// Needs: nothing.
#pragma once

#include <memory>

namespace vt {

class AudioClip;

class AudioVoice {
 public:
  virtual ~AudioVoice() = default;

  virtual void Play() = 0;  // the owner's clip from 0 s
  virtual void Stop() = 0;  // main clip and one-shots; position back to 0
  virtual void Pause() = 0;
  virtual void UnPause() = 0;
  virtual void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) = 0;

  virtual bool IsPlaying() const = 0;  // playing and not paused
  virtual bool IsPaused() const = 0;
  virtual double time() const = 0;  // seconds into the clip
  virtual void SetTime(double seconds) = 0;
  virtual int ActiveOneShots() const = 0;

  // The owner's volume, mute, pitch or loop changed; the voice reads them from the owner.
  virtual void SettingsChanged() = 0;
};

}  // namespace vt
