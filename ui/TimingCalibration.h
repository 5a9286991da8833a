// TimingCalibration: the timing panel opened from the settings. Two tap tests and a slider:
//  - the audio test plays a click track (four count-in clicks, then sixteen) and the player taps
//    on every click he hears (pointer, Space or Enter); the median distance of the taps from the
//    clicks becomes the audio offset;
//  - the visual test flashes a mark on the same beats without a sound and the player taps on
//    every flash; the median becomes the visual offset;
//  - the slider (− and + buttons, 5 ms a press, ±200 ms) sets the audio offset by hand.
// Taps are timed against the same smoothed song clock the run follows, so whatever the output
// does not report is measured exactly the way the run will meet it. Both offsets are saved at
// once (GameSettings). While a test runs the menu music is silent; closing the panel brings it
// back.
// Needs: AudioSource (its own, wired in the scene), widgets (Label, Image), Input, AudioOffset,
// GameSettings, SongClock, MusicManager. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "audio/SongClock.h"
#include "platform/engine/Component.h"

namespace vt {
class AudioClip;
class AudioSource;
class Image;
class Label;
}  // namespace vt

class TimingCalibration : public vt::Component {
 public:
  enum class Mode { Idle, Audio, Visual };

  // Scene references.
  vt::AudioSource* aSource = nullptr;  // plays the click track (or the silent one)
  vt::Label* txtStatus = nullptr;      // what to do now, or the last result
  vt::Label* txtAudio = nullptr;       // "AUDIO OFFSET +80 ms"
  vt::Label* txtVisual = nullptr;      // "VISUAL OFFSET +0 ms"
  vt::Label* txtLatency = nullptr;     // the output's own latency, already applied
  vt::Image* Mark = nullptr;           // flashes on the beats of the visual test
  vt::Image* SliderFill = nullptr;     // fill 0..1 over −200..+200 ms
  vt::Image* BeatLight = nullptr;      // lights on every tap, so a tap is felt to count

  static constexpr int kCountIn = 4;
  static constexpr int kBeats = 16;
  static constexpr double kPeriod = 0.6;     // seconds: 100 beats per minute
  static constexpr double kFirstBeat = 1.0;  // seconds into the track
  static constexpr int kStepMs = 5;          // one press of − or +
  static constexpr float kFlashSeconds = 0.12f;

  void StartAudioTest();
  void StartVisualTest();
  void StopTest();  // ends a test without saving anything
  void AudioMinus();
  void AudioPlus();
  void Close();  // the panel goes; the menu music comes back

  Mode mode() const { return mode_; }
  const std::vector<double>& taps() const { return taps_; }

  void OnEnable() override;
  void Update() override;

  // The click track (or, for the visual test, the same length of silence), 44.1 kHz mono.
  static std::shared_ptr<vt::AudioClip> MakeTrack(bool clicks);
  // Seconds into the track of the first beat that counts (after the count-in).
  static double FirstCountedBeat() { return kFirstBeat + kCountIn * kPeriod; }

 private:
  void Begin(Mode mode);  // not Start: that name is the component's own first-frame call
  void Finish();
  void ShowValues();
  void SetStatus(const std::string& s);

  Mode mode_ = Mode::Idle;
  SongClock clock_;
  std::vector<double> taps_;
  bool musicHeld_ = false;  // the menu music was silenced for a test
};
