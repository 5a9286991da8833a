// MusicManager: the one music source. In the menu it plays a fading preview loop of whatever song
// it holds (3 s up, 10 s full, 3 s down, then back to the clip's start, without end); during a
// run it plays the run's song from its start at full volume and ties the game clock to it (the
// global time scale follows the source's pitch, so the track and the song stay in step).
// Loading a level puts its song in the source, so after a run the menu previews the song just
// played.
// Needs: AudioSource (wired in the scene: AudioSourceComponent), tween (volume fades and the
// preview sequence), engine Time. Main thread only.
#pragma once

#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/sound/AudioClip.h"
#include "platform/sound/AudioSource.h"
#include "platform/tween/Tweens.h"

class MusicManager : public vt::Manager<MusicManager> {
 public:
  // Scene reference: the music source (clip, volume 0..1, mute, pitch, position).
  vt::AudioSource* aSource = nullptr;
  // The song last given to LoadMusic.
  std::shared_ptr<vt::AudioClip> SongPlay;
  // The menu preview loop, kept so MainMusic_Stop can end it.
  vt::Sequence sqMain;

  // Menu preview cycle and fades, seconds.
  static constexpr float kPreviewFadeIn = 3.f;
  static constexpr float kPreviewHold = 10.f;
  static constexpr float kPreviewFadeOut = 3.f;
  static constexpr float kStopFade = 0.25f;
  static constexpr float kWinFade = 1.f;

  void MainMusic_Play();
  void MainMusic_Stop();
  void LoadMusic(std::shared_ptr<vt::AudioClip> SongPlay);
  void PlayMusic();
  void PauseMusic(bool isPauseGame);
  void VolumeMute(bool isMute);
  void MusicWin();
  void ResetMusic();

  // A volume fade of the music source (target: the source, so Tweens::Kill(aSource) ends it).
  vt::Tween DOFadeVolume(float to, float duration);

 private:
  bool HasSource(const char* operation) const;
};
