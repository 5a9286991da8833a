// MusicManager: placeholder with the operations the rest of the game calls; its owner fills it in.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/sound/AudioClip.h"
#include <memory>



class MusicManager : public vt::Manager<MusicManager> {
 public:
  void MainMusic_Play();
  void MainMusic_Stop();
  void LoadMusic(std::shared_ptr<AudioClip> SongPlay);
  void PlayMusic();
  void PauseMusic(bool isPauseGame);
  void VolumeMute(bool isMute);
  void MusicWin();
  void ResetMusic();
};
