/*
 * Validates and stores playback settings for one clip, then hands the actual sounding to a backend
 * voice. Setters write the field first and then call SettingsChanged, because the voice takes no
 * values but reads them back from this source.
 */
#include "platform/sound/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/sound/Audio.h"

namespace vt {

AudioSource::AudioSource() : AudioSource(Audio::backend()) {}

AudioSource::AudioSource(std::shared_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
  // Runs in the body, once the members hold their defaults: the OpenAL voice already reads volume,
  // mute and pitch while being constructed.
  voice_ = backend_->CreateVoice(*this);
}

AudioSource::~AudioSource() {
  voice_.reset();  // the voice refers to this source; drop it first
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  // Setting the same clip again leaves playback undisturbed.
  if (clip == clip_) return;
  voice_->Stop();
  clip_ = std::move(clip);
}

void AudioSource::Play() {
  if (!clip_ || clip_->samples <= 0) return;
  voice_->Play();
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
  if (!clip || clip->samples <= 0) return;
  ++oneShots_;
  // Finiteness is tested first because clamp lets NaN through: 1.5 becomes 1, but NaN and infinity
  // become 0.
  voice_->PlayOneShot(clip,
                      std::clamp(std::isfinite(volumeScale) ? volumeScale : 0.0f, 0.0f, 1.0f));
}

void AudioSource::Stop() { voice_->Stop(); }
void AudioSource::Pause() { voice_->Pause(); }
void AudioSource::UnPause() { voice_->UnPause(); }
bool AudioSource::IsPlaying() const { return voice_->IsPlaying(); }
bool AudioSource::IsPaused() const { return voice_->IsPaused(); }
double AudioSource::time() const { return voice_->time(); }

void AudioSource::SetTime(double seconds) {
  if (!clip_) return;
  if (!std::isfinite(seconds)) seconds = 0.0;
  voice_->SetTime(std::clamp(seconds, 0.0, static_cast<double>(clip_->length)));
}

void AudioSource::SetVolume(float volume) {
  volume_ = std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f);
  voice_->SettingsChanged();
}

void AudioSource::SetMute(bool mute) {
  mute_ = mute;
  voice_->SettingsChanged();
}

void AudioSource::SetPitch(float pitch) {
  // A non-finite pitch falls back to normal speed, not to 0, which would all but freeze the
  // position.
  pitch_ = std::clamp(std::isfinite(pitch) ? pitch : 1.0f, 0.0f, kMaxPitch);
  voice_->SettingsChanged();
}

void AudioSource::SetLoop(bool loop) {
  loop_ = loop;
  voice_->SettingsChanged();
}

int AudioSource::ActiveOneShots() const { return voice_->ActiveOneShots(); }

}  // namespace vt
