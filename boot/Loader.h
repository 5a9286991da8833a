// Loader: moves the player between the song menu and a run inside the one play scene. Two
// full-screen covers hide each switch of the object groups (one over the menu, one over the
// gameplay); while a run is prepared a loading screen shows the song's avatar, title and artist,
// a tip line, a progress bar with a car icon riding where its fill ends, and a percentage label.
// The preparation is a chain of stages, each started by one call into another manager and
// polled once per frame through that manager's isLoadDone flag. Also the three ways out of a
// run's end: restart, home, and back to the menu after a failed download.
//
// Going back after a failed download ends the preparation that was waiting for the level files,
// so the next load is prepared exactly once (a left-over routine would wake up when that load's
// files arrive and spawn and finish a second time).
//
// Needs: widgets (Image, CanvasGroup, Label), tween, engine routines; GamePlayManager,
// MusicManager, TubeController, CameraFollow, PlayerController, AssetBundler, SpawnNode,
// SceneEndGame, GameMenuManager, DataManager (listLevels, return counter). Main thread only.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/tween/Tweens.h"

namespace vt {
class CanvasGroup;
class Image;
class Label;
class Transform;
}  // namespace vt

class Loader : public vt::Manager<Loader> {
 public:
  // Scene references.
  vt::CanvasGroup* cgSceneLoad = nullptr;  // the loading screen, opacity 0..1
  vt::Image* imgLoaderMenu = nullptr;      // the cover over the menu (inside MENUGAME)
  vt::Image* imgLoaderPlay = nullptr;      // the cover over the gameplay (inside GAMEPLAY)
  vt::Label* txtAvatar = nullptr;          // the song's avatar as an inline sprite
  vt::Label* txtInfoSong = nullptr;        // title, and the artist on a second line
  vt::Image* BarLoading = nullptr;         // the progress bar, fill 0..1
  vt::Label* txtLoading = nullptr;         // the percentage label
  vt::Label* txtTips = nullptr;            // the tip line, also the connection error
  vt::Transform* CarLoading = nullptr;     // the car icon riding on the bar
  vt::GameObject* GAMEPLAY = nullptr;
  vt::GameObject* MENUGAME = nullptr;

  float xPosCarLoad = 0.f;            // the icon's right end: minus its local x at creation
  std::string textLoad = "Loading ";  // prefix of the percentage label
  bool isLoadLocal = false;           // this load drew the bar locally (level 0, cached level)

  // Preparations finished (LoadPlayDone runs), for the log and tests.
  int numLoadDone = 0;

  // Tuning, seconds.
  static constexpr float kCoverFade = 0.25f;  // covers and loading screen in a start
  static constexpr float kOpenFade = 0.5f;    // uncovering the menu after the boot
  static constexpr float kEndFade = 0.2f;     // restart and home
  static constexpr float kBackFade = 0.1f;    // back after a failed download
  static constexpr float kLocalBar = 1.f;     // local bar animation
  static constexpr float kFinishBar = 0.5f;   // last stretch of the bar
  static constexpr float kLocalWait = 1.f;    // least time a local load holds the screen
  static constexpr float kBarShare = 0.8f;    // part of the bar the load itself may fill

  // At creation: the icon's right end from where the scene put it (its left end).
  void Start() override;

  void LoadOpenDone();
  void LoadToPlay(int idLevel);
  void LoadToPlay_EG(int idLevel);
  void LoadBarLocalPer();
  void LoadBarServerPer(float per);
  void DownloadError();
  void RestartGame();
  void EndGame_BackMenu();
  void AB_BackMenu();
  bool fillAmountBar();

  // The percentage label for a fill fraction: textLoad, the whole percent, "%".
  std::string PercentText(float fill) const;
  // The lines written by both starts.
  static std::string AvatarText(int idLevel);
  static std::string SongInfoText(const std::string& title, const std::string& singer);

 private:
  bool Wired(const char* operation) const;
  void WriteSongInfo(int idLevel);
  void WriteLoading();
  void StartPreparation(int idLevel);
  vt::Routine LoadDataPlay(int idLevel);
  vt::Routine CountTextLoad(float value);
  void LoadPlayDone();
  void PlaceCar(float fill);

  bool isCarPlaced = false;       // xPosCarLoad has been taken from the icon
  bool isDebugStartDone = false;  // the --play-level start has been made
};
