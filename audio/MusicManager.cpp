#include "audio/MusicManager.h"

#include "platform/device/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

bool MusicManager::HasSource(const char* operation) const {
  if (aSource) return true;
  vt::Log::Error(std::string("MusicManager.") + operation + ": no music source is wired");
  return false;
}

vt::Tween MusicManager::DOFadeVolume(float to, float duration) {
  vt::AudioSource* src = aSource;
  return vt::Tweens::To<float>([src] { return src->volume(); },
                               [src](float v) { src->SetVolume(v); }, to, duration, src,
                               gameObject);
}

void MusicManager::MainMusic_Play() {
  if (!HasSource("MainMusic_Play")) return;
  // A stop fade still running would stop the preview just started, and a second loop would
  // fight the first over the volume: whatever animates the source ends here.
  vt::Tweens::Kill(aSource);
  sqMain.Kill();
  aSource->Stop();
  aSource->SetVolume(0.f);
  aSource->Play();

  vt::AudioSource* src = aSource;
  sqMain = vt::Sequence::Create();
  sqMain.Append(DOFadeVolume(1.f, kPreviewFadeIn))
      .AppendInterval(kPreviewHold)
      .Append(DOFadeVolume(0.f, kPreviewFadeOut))
      // The clip plays on through the cycle; each cycle starts the song over.
      .AppendCallback([src] { src->SetTime(0.0); })
      .SetLoops(-1, vt::LoopType::Restart)
      .SetTarget(aSource)
      .SetOwner(gameObject);
}

void MusicManager::MainMusic_Stop() {
  if (!HasSource("MainMusic_Stop")) return;
  // Ended where it is: the end-of-cycle rewind does not run.
  sqMain.Kill();
  vt::AudioSource* src = aSource;
  DOFadeVolume(0.f, kStopFade).SetEase(vt::Ease::Linear).OnComplete([src] { src->Stop(); });
}

void MusicManager::LoadMusic(std::shared_ptr<vt::AudioClip> song) {
  SongPlay = std::move(song);
  if (!HasSource("LoadMusic")) return;
  aSource->SetClip(SongPlay);
  aSource->SetVolume(0.f);
}

void MusicManager::PlayMusic() {
  if (!HasSource("PlayMusic")) return;
  // A stop fade still under way is cut off here, so its closing stop never hits the run's song.
  vt::Tweens::Kill(aSource);
  sqMain.Kill();
  aSource->Stop();
  aSource->Play();
  aSource->SetVolume(1.f);
  vt::Time::timeScale = aSource->pitch();
}

void MusicManager::PauseMusic(bool isPauseGame) {
  if (!HasSource("PauseMusic")) return;
  if (isPauseGame)
    aSource->Pause();
  else
    aSource->UnPause();
}

void MusicManager::VolumeMute(bool isMute) {
  if (!HasSource("VolumeMute")) return;
  aSource->SetMute(isMute);
}

void MusicManager::MusicWin() {
  if (!HasSource("MusicWin")) return;
  vt::AudioSource* src = aSource;
  DOFadeVolume(0.f, kWinFade).SetEase(vt::Ease::Linear).OnComplete([src] { src->Stop(); });
}

void MusicManager::ResetMusic() {
  if (aSource) aSource->SetPitch(1.f);
  vt::Time::timeScale = 1.f;
}
