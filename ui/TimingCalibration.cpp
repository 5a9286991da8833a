/*
 * Measures how far a player's taps land from a generated beat and stores the median as the audio
 * or visual offset. A start button leads to Begin, which plays a fresh track; Update then
 * estimates the song position each frame, collects taps and drives the flash and prompts until
 * Finish saves the result. The mode gates all of this: while it is Idle, Update does nothing.
 * Begin silences the menu music and only Close brings it back, so several tests can run in a row.
 */
#include "ui/TimingCalibration.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioOffset.h"
#include "audio/MusicManager.h"
#include "content/GameSettings.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/sound/Audio.h"
#include "platform/sound/AudioClip.h"
#include "platform/sound/AudioSource.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/UiSystem.h"

using namespace vt;

namespace {

constexpr int kRate = 44100;

// Negative numbers bring their own minus and zero gets no sign: 12 gives "+12 ms", 0 gives "0 ms".
std::string Signed(int ms) { return (ms > 0 ? "+" : "") + std::to_string(ms) + " ms"; }

// The offsets as the settings hold them; a scene without settings has none.
int Ms(const Setting<int>& s) {
  return GameSettings::instance ? GameSettings::instance->Get(s) : s.initial;
}
void SetMs(const Setting<int>& s, int ms) {
  if (GameSettings::instance) GameSettings::instance->Set(s, ms);
}

}  // namespace

std::shared_ptr<AudioClip> TimingCalibration::MakeTrack(bool clicks) {
  const int beats = kCountIn + kBeats;
  // The extra second keeps the clip playing past the point where Update ends the test, one period
  // after the last beat.
  const double length = kFirstBeat + beats * kPeriod + 1.0;
  std::vector<int16_t> pcm(static_cast<std::size_t>(length * kRate), 0);
  if (clicks) {
    for (int b = 0; b < beats; ++b) {
      // A short, bright click with its attack on the first sample: the beat is its first sample.
      const std::size_t at =
          static_cast<std::size_t>(std::lround((kFirstBeat + b * kPeriod) * kRate));
      const double freq = b < kCountIn ? 1760.0 : 1320.0;
      // A click lasts 2205 samples, 50 ms; by then the decay is exp(-4.5), about 1% of the peak,
      // so the cut is not heard as a second click.
      for (int i = 0; i < kRate / 20 && at + i < pcm.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        pcm[at + i] =
            static_cast<int16_t>(14000.0 * std::exp(-t * 90.0) * std::sin(2.0 * M_PI * freq * t));
      }
    }
  }
  return AudioClip::FromSamples(clicks ? "timing-clicks" : "timing-silence", kRate, 1,
                                std::move(pcm));
}

void TimingCalibration::OnEnable() {
  mode_ = Mode::Idle;
  SetStatus("Test the timing, or set it by hand");
  if (Mark) Mark->SetAlpha(0.f);
  ShowValues();
}

void TimingCalibration::StartAudioTest() {
  // Nothing would be heard: tapping along to silence would save a made-up offset.
  if (vt::Audio::MissingDevice()) {
    // StopTest writes its own status when a test was running, so it must come before the message
    // below.
    StopTest();
    SetStatus("No audio output: nothing to test");
    return;
  }
  Begin(Mode::Audio);
}
void TimingCalibration::StartVisualTest() { Begin(Mode::Visual); }

void TimingCalibration::Begin(Mode mode) {
  if (!aSource) return;
  if (MusicManager::instance && MusicManager::instance->aSource && !musicHeld_) {
    // The clicks must be heard alone.
    MusicManager::instance->MainMusic_Stop();
    musicHeld_ = true;
  }
  // Space and Enter are taps from here on; a button holding the keyboard focus would take them
  // as presses and start the test over.
  vt::UiSystem::ClearFocus();
  mode_ = mode;
  // Taps and clock readings of an earlier playback would distort the new estimate.
  taps_.clear();
  clock_.Reset(1.0);
  aSource->Stop();
  // The visual test plays a silent track of the same length, because the flashes are timed from
  // the playback position too.
  aSource->SetClip(MakeTrack(mode == Mode::Audio));
  aSource->SetVolume(1.f);
  aSource->Play();
  SetStatus(mode == Mode::Audio ? "Listen... tap on every click" : "Watch... tap on every flash");
}

void TimingCalibration::StopTest() {
  if (mode_ == Mode::Idle) return;
  mode_ = Mode::Idle;
  if (aSource) aSource->Stop();
  if (Mark) Mark->SetAlpha(0.f);
  SetStatus("Test stopped");
}

void TimingCalibration::Close() {
  StopTest();
  if (musicHeld_ && MusicManager::instance) MusicManager::instance->MainMusic_Play();
  musicHeld_ = false;
}

void TimingCalibration::AudioMinus() {
  SetMs(settings::AudioOffsetMs, Ms(settings::AudioOffsetMs) - kStepMs);
  ShowValues();
}

void TimingCalibration::AudioPlus() {
  SetMs(settings::AudioOffsetMs, Ms(settings::AudioOffsetMs) + kStepMs);
  ShowValues();
}

void TimingCalibration::Update() {
  if (mode_ == Mode::Idle || !aSource) return;
  // One reading a frame, where the frame's clock meets the song's (see SpawnNode::LateUpdate).
  if (vt::Time::lastSubstep()) clock_.Feed(vt::Time::unscaledTime, SongClock::Heard(*aSource));
  if (clock_.Count() == 0) return;
  const double now = clock_.Estimate(vt::Time::unscaledTime);
  // Rounding down matters before the first beat: a tenth of a period early gives -1, where
  // truncation would give 0 and start the count too soon.
  const int beat = static_cast<int>(std::floor((now - kFirstBeat) / kPeriod));
  if (mode_ == Mode::Visual && Mark) {
    const double since = now - (kFirstBeat + std::max(beat, 0) * kPeriod);
    const bool on = beat >= 0 && beat < kCountIn + kBeats && since < kFlashSeconds;
    Mark->SetAlpha(on ? 1.f : 0.f);
  }
  const bool tapped = vt::Input::GetMouseButtonDown() || vt::Input::GetKeyDown("space") ||
                      vt::Input::GetKeyDown("return");
  // Taps count from one beat before the first counted one, since a slightly early tap on that beat
  // still falls in the previous interval.
  if (tapped && beat >= kCountIn - 1) {
    taps_.push_back(now);
    if (BeatLight) BeatLight->SetAlpha(1.f);
  } else if (BeatLight) {
    BeatLight->SetAlpha(std::max(0.f, BeatLight->alpha() - 0.08f));
  }
  if (beat < kCountIn) {
    if (beat >= 0) SetStatus(std::to_string(kCountIn - beat) + "...");
  } else if (beat < kCountIn + kBeats) {
    SetStatus("Tap!  " + std::to_string(beat - kCountIn + 1) + " / " + std::to_string(kBeats));
  } else if (now > kFirstBeat + (kCountIn + kBeats) * kPeriod) {
    Finish();
  }
}

void TimingCalibration::Finish() {
  // Kept aside because the mode goes Idle before the result is stored.
  const Mode done = mode_;
  mode_ = Mode::Idle;
  if (aSource) aSource->Stop();
  if (Mark) Mark->SetAlpha(0.f);
  double offset = 0.0;
  // Too few usable taps leave the stored offset as it was.
  if (!AudioOffset::MedianTapOffset(taps_, FirstCountedBeat(), kPeriod, offset)) {
    SetStatus("Not enough taps on the beat: try again");
    return;
  }
  const int ms = static_cast<int>(std::lround(offset * 1000.0));
  if (done == Mode::Audio) {
    // The result replaces the old offset rather than adding to it; 0.0237 s is stored as 24.
    SetMs(settings::AudioOffsetMs, ms);
    SetStatus("Audio offset set to " + Signed(Ms(settings::AudioOffsetMs)));
  } else {
    SetMs(settings::VisualOffsetMs, ms);
    SetStatus("Visual offset set to " + Signed(Ms(settings::VisualOffsetMs)));
  }
  ShowValues();
}

void TimingCalibration::ShowValues() {
  const int audio = Ms(settings::AudioOffsetMs);
  if (txtAudio) txtAudio->SetText("AUDIO OFFSET  " + Signed(audio));
  if (txtVisual) txtVisual->SetText("VISUAL OFFSET  " + Signed(Ms(settings::VisualOffsetMs)));
  if (txtLatency)
    txtLatency->SetText("Output latency " + std::to_string(AudioOffset::DeviceLatencyMs()) +
                        " ms, already allowed for");
  // Maps -kMaxMs..+kMaxMs to 0..1, so an offset of 0 fills half the bar.
  if (SliderFill)
    SliderFill->fillAmount =
        static_cast<float>(audio + AudioOffset::kMaxMs) / (2.f * AudioOffset::kMaxMs);
}

void TimingCalibration::SetStatus(const std::string& s) {
  if (txtStatus) txtStatus->SetText(s);
}
