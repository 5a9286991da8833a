#include "ui/PauseMenu.h"

#include <cmath>
#include <string>

#include "audio/MusicManager.h"
#include "audio/SfxManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/sound/AudioSource.h"
#include "platform/tween/Tweens.h"
#include "platform/widgets/Label.h"
#include "run/CameraFollow.h"
#include "run/GamePlayManager.h"
#include "run/PlayerController.h"
#include "run/SpawnNode.h"
#include "ui/SceneContinues.h"
#include "ui/SceneEndGame.h"
#include "ui/SceneFinish.h"

namespace {

bool Shown(const vt::GameObject* o) { return o && o->activeInHierarchy(); }

}  // namespace

bool PauseMenu::IsPausable() const {
  PlayerController* car = PlayerController::instance;
  if (!car || !Shown(car->gameObject)) return false;
  if (isLoadingShown && isLoadingShown()) return false;
  if (SceneContinues::instance && Shown(SceneContinues::instance->gameObject)) return false;
  if (SceneFinish::instance && Shown(SceneFinish::instance->gameObject)) return false;
  if (SceneEndGame::instance && Shown(SceneEndGame::instance->gameObject)) return false;
  return true;
}

void PauseMenu::ShowButtons(bool buttons) {
  if (ButtonsPause) ButtonsPause->SetActive(buttons);
  if (txtCount) txtCount->gameObject->SetActive(!buttons);
}

void PauseMenu::Pause() {
  if (isPaused) {
    // Paused again during the count: back to the panel, the run stays stopped.
    if (isCounting) {
      isCounting = false;
      ShowButtons(true);
    }
    return;
  }
  if (!IsPausable()) return;
  isPaused = true;
  isCounting = false;
  timeScaleRun = vt::Time::timeScale;
  vt::Time::timeScale = 0.f;
  isSongPaused = false;
  if (MusicManager* music = MusicManager::instance) {
    if (music->aSource && music->aSource->IsPlaying()) {
      music->PauseMusic(true);
      isSongPaused = true;
    }
  }
  if (PanelPause) PanelPause->SetActive(true);
  ShowButtons(true);
}

void PauseMenu::Resume_Click() {
  if (!isPaused || isCounting) return;
  if (SfxManager::instance) SfxManager::instance->SFX_Click();
  isCounting = true;
  timeCount = kCountSeconds;
  if (txtCount) txtCount->SetText(std::to_string(static_cast<int>(kCountSeconds)));
  ShowButtons(false);
}

void PauseMenu::EndPause() {
  isPaused = false;
  isCounting = false;
  if (PanelPause) PanelPause->SetActive(false);
}

void PauseMenu::Home_Click() {
  if (!isPaused) return;
  if (SfxManager::instance) SfxManager::instance->SFX_Click();
  EndPause();
  // The run is abandoned: its song, track, car and camera stop where they are and are set up
  // afresh by the next load. Time runs again first, or the cover's fade would never move.
  if (MusicManager::instance) MusicManager::instance->ResetMusic();
  vt::Time::timeScale = 1.f;
  if (PlayerController* car = PlayerController::instance) {
    car->isStartPlay = false;
    car->CarStop();
    // A crash spin or the finish drive would open the continue offer or the finish screen
    // over the menu when it ends.
    if (car->Car) vt::Tweens::Kill(car->Car);
    vt::Tweens::Kill(&car->transform());
  }
  if (CameraFollow::instance) CameraFollow::instance->ResetCamera();
  if (SpawnNode::instance) SpawnNode::instance->SetReplay();
  if (GamePlayManager::instance) GamePlayManager::instance->ResetDataGamePlay();
  onHome.Emit();
}

void PauseMenu::Toggle() {
  if (!isPaused || isCounting)
    Pause();
  else
    Resume_Click();
}

void PauseMenu::Update() {
  for (bool gained : vt::Input::focusChanges())
    if (!gained) Pause();

  if (isPaused && isCounting) {
    timeCount -= vt::Time::unscaledDeltaTime;
    if (timeCount <= 0.f) {
      EndPause();
      vt::Time::timeScale = timeScaleRun;
      if (isSongPaused && MusicManager::instance) MusicManager::instance->PauseMusic(false);
      isSongPaused = false;
    } else if (txtCount) {
      const std::string text = std::to_string(static_cast<int>(std::ceil(timeCount)));
      if (txtCount->text != text) txtCount->SetText(text);
    }
  }
  // A run that is left some other way (its end, a crash's offer) takes the panel with it.
  if (isPaused &&
      !Shown(PlayerController::instance ? PlayerController::instance->gameObject : nullptr)) {
    EndPause();
    vt::Time::timeScale = timeScaleRun;
  }
  if (ButtonPause) {
    const bool show = !isPaused && IsPausable();
    if (ButtonPause->activeSelf() != show) ButtonPause->SetActive(show);
  }
}
