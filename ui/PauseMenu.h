// PauseMenu: the pause of a run. Escape or P, the overlay's pause button, or the game losing the
// focus (another window, minimising) stops the run: the game's time scale goes to 0, which holds
// the track's movement, every animation and timed routine of the run, and the song is paused.
// The panel offers Resume, which counts 3-2-1 in real time before the run moves again, and Home,
// which abandons the run (nothing is saved) and goes back to the song menu. Coming back to the
// game shows the panel again on top of the stopped run; the ad manager's own handling of the
// return (an app-open ad) is left as it is, the panel waits underneath it.
// A run can be paused while the gameplay is shown and no loading screen, cover or result screen
// (continue offer, finish, end-game) is up: those have their own flow and counters.
// Needs: engine, widgets (Label), Input focus; PlayerController, SpawnNode, CameraFollow,
// GamePlayManager, MusicManager, SfxManager, result screens. The play loader sits a layer up: it
// answers isLoadingShown and takes the player home on onHome. Main thread only.
#pragma once

#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

namespace vt {
class GameObject;
class Label;
}  // namespace vt

class PauseMenu : public vt::Manager<PauseMenu> {
 public:
  // Scene references.
  vt::GameObject* PanelPause = nullptr;    // the panel: title, buttons, count; hidden at start
  vt::GameObject* ButtonsPause = nullptr;  // Resume and Home; hidden during the count
  vt::GameObject* ButtonPause = nullptr;   // the overlay's pause button; shown while pausable
  vt::Label* txtCount = nullptr;           // "3", "2", "1" during the count

  bool isPaused = false;      // the run is stopped (also during the count)
  bool isCounting = false;    // Resume was pressed; the count is running
  float timeCount = 0.f;      // real seconds left of the count
  float timeScaleRun = 1.f;   // the time scale the run had (the song's pitch), put back at the end
  bool isSongPaused = false;  // the pause stopped a playing song, so the resume restarts it

  static constexpr float kCountSeconds = 3.f;

  // True while the play loader's loading screen or its cover is up. Unset: never.
  std::function<bool()> isLoadingShown;
  // Home abandoned the run: back to the song menu.
  vt::Event<> onHome;

  // True while a run is on screen and nothing else has taken over.
  bool IsPausable() const;
  // Escape, P, the pause button, focus loss. During the count it stops the count again.
  void Pause();
  void Resume_Click();
  void Home_Click();
  // Escape and P: pause, resume from the panel, or stop a count that is running.
  void Toggle();
  static bool IsPaused() { return instance && instance->isPaused; }

  void Update() override;

 private:
  void ShowButtons(bool buttons);
  void EndPause();
};
