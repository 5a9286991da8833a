// AudioSource: a player for one clip plus any number of overlapping one-shots: play (from the
// start), one-shot, stop, pause, resume, volume 0..1, mute, pitch, loop and the playback position.
// A muted source keeps playing silently, so the position stays in step with the game. The music
// player and the effect player each own one.
// Needs: an AudioBackend (the current Audio backend unless one is passed). Main thread only.
#pragma once

#include <memory>

#include "platform/sound/AudioBackend.h"
#include "platform/sound/AudioClip.h"

namespace vt {

class AudioSource {
 public:
  static constexpr float kMaxPitch = 3.0f;

  AudioSource();  // on Audio::backend()
  explicit AudioSource(std::shared_ptr<AudioBackend> backend);
  ~AudioSource();
  AudioSource(const AudioSource&) = delete;
  AudioSource& operator=(const AudioSource&) = delete;

  // Setting a different clip stops the source; one-shots already sounding play on.
  void SetClip(std::shared_ptr<AudioClip> clip);
  const std::shared_ptr<AudioClip>& clip() const { return clip_; }

  // Plays the clip from its start, also when paused or already playing. No clip: nothing.
  void Play();
  // Plays clip once over whatever is sounding, at volume × volumeScale; it follows the source's
  // mute, volume, pitch, pause and stop. A null clip plays nothing.
  void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.0f);
  void Stop();     // clip and one-shots; the position goes back to 0
  void Pause();    // holds the position
  void UnPause();  // plays on from the held position; nothing when not paused
  void Resume() { UnPause(); }

  bool IsPlaying() const;  // false while paused or stopped, true while muted
  bool IsPaused() const;
  // Seconds into the clip. After the clip ends (not looping) the source stops at 0.
  double time() const;
  // Seeks; clamped to 0..clip length. While stopped the value is kept, but Play starts at 0.
  void SetTime(double seconds);

  float volume() const { return volume_; }
  void SetVolume(float volume);  // clamped to 0..1
  bool IsMuted() const { return mute_; }
  void SetMute(bool mute);
  float pitch() const { return pitch_; }
  void SetPitch(float pitch);  // clamped to 0..kMaxPitch; scales speed and position advance
  bool loop() const { return loop_; }
  void SetLoop(bool loop);

  int ActiveOneShots() const;                     // one-shots still sounding
  int oneShotCount() const { return oneShots_; }  // one-shots started since creation

  AudioBackend& backend() const { return *backend_; }

 private:
  std::shared_ptr<AudioBackend> backend_;
  std::unique_ptr<AudioVoice> voice_;
  std::shared_ptr<AudioClip> clip_;
  float volume_ = 1.0f;
  bool mute_ = false;
  float pitch_ = 1.0f;
  bool loop_ = false;
  int oneShots_ = 0;
};

}  // namespace vt
