/*
 * Keeps a playback clock for each voice without producing sound. A voice adds itself to the
 * backend's list when built and leaves it when destroyed, and its shared pointer keeps the backend
 * alive until then. Update walks that list of raw pointers and hands the frame time to Advance,
 * where positions move, loops wrap and one-shots run out. Calls such as Play and Pause change the
 * state that the next Advance works from.
 */
#include "platform/sound/SilentAudioBackend.h"

#include <algorithm>
#include <cmath>

#include "platform/sound/AudioSource.h"

namespace vt {

class SilentVoice : public AudioVoice {
 public:
  SilentVoice(std::shared_ptr<SilentAudioBackend> backend, const AudioSource& owner)
      : backend_(std::move(backend)), owner_(owner) {
    backend_->Register(this);
  }
  ~SilentVoice() override { backend_->Unregister(this); }

  // Restarts from zero even when already playing. Unlike Stop, it leaves sounding one-shots to run
  // on, and it lifts their pause too.
  void Play() override {
    playing_ = true;
    paused_ = false;
    pauseOneShots_ = false;
    position_ = 0.0;
  }
  void Stop() override {
    playing_ = false;
    paused_ = false;
    pauseOneShots_ = false;
    position_ = 0.0;
    oneShots_.clear();
  }
  // The one-shot hold is set even when the clip is not playing, since one-shots can sound without
  // it.
  void Pause() override {
    if (playing_) paused_ = true;
    pauseOneShots_ = true;
  }
  void UnPause() override {
    if (playing_) paused_ = false;
    pauseOneShots_ = false;
  }
  void PlayOneShot(std::shared_ptr<AudioClip> clip, float) override {
    oneShots_.push_back(static_cast<double>(clip->length));
  }

  bool IsPlaying() const override { return playing_ && !paused_; }
  bool IsPaused() const override { return playing_ && paused_; }
  double time() const override { return position_; }
  void SetTime(double seconds) override { position_ = seconds; }
  int ActiveOneShots() const override { return static_cast<int>(oneShots_.size()); }
  void SettingsChanged() override {}

  void Advance(double dt) {
    // Pitch scales clip time: at pitch 2, a 0.1 s frame uses up 0.2 s of the clip and of each
    // unpaused one-shot.
    double step = dt * owner_.pitch();
    if (!pauseOneShots_) {
      for (double& remaining : oneShots_) remaining -= step;
      oneShots_.erase(
          std::remove_if(oneShots_.begin(), oneShots_.end(), [](double r) { return r <= 0.0; }),
          oneShots_.end());
    }
    if (!playing_ || paused_) return;
    const auto& clip = owner_.clip();
    double length = clip ? static_cast<double>(clip->length) : 0.0;
    if (length <= 0.0) {
      playing_ = false;
      position_ = 0.0;
      return;
    }
    // A clip still decoding holds the clock at its decoded end, as the stream waits for it;
    // one whose decoding failed ends where its audio ends.
    AudioClip::Progress p = clip->progress();
    if (p.ready < p.end) {
      double decoded = static_cast<double>(p.ready) / clip->frequency;
      // With 22050 frames ready at 44100 Hz, a position of 0.45 s plus a 0.1 s step stops at 0.5
      // s; a position set past that point stays put.
      if (position_ < decoded) position_ = std::min(position_ + step, decoded);
      return;
    }
    if (p.end < clip->samples) length = static_cast<double>(p.end) / clip->frequency;
    position_ += step;
    if (position_ >= length) {
      if (owner_.loop()) {
        // Keeps the overshoot: 10.15 s in a 10 s clip continues at 0.15 s.
        position_ = std::fmod(position_, length);
      } else {
        playing_ = false;
        position_ = 0.0;
      }
    }
  }

 private:
  std::shared_ptr<SilentAudioBackend> backend_;
  const AudioSource& owner_;
  bool playing_ = false;
  bool paused_ = false;
  bool pauseOneShots_ = false;
  double position_ = 0.0;         // seconds into the clip
  std::vector<double> oneShots_;  // seconds of clip left to each sounding one-shot
};

std::unique_ptr<AudioVoice> SilentAudioBackend::CreateVoice(const AudioSource& owner) {
  auto self = std::static_pointer_cast<SilentAudioBackend>(shared_from_this());
  return std::make_unique<SilentVoice>(std::move(self), owner);
}

void SilentAudioBackend::Update(double dtUnscaled) {
  // Written as a negation so that NaN is rejected along with zero and negative times.
  if (!(dtUnscaled > 0.0)) return;
  for (SilentVoice* voice : voices_) voice->Advance(dtUnscaled);
}

void SilentAudioBackend::Register(SilentVoice* voice) { voices_.push_back(voice); }

void SilentAudioBackend::Unregister(SilentVoice* voice) {
  voices_.erase(std::remove(voices_.begin(), voices_.end(), voice), voices_.end());
}

}  // namespace vt
