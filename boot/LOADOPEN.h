// LOADOPEN: the boot of the play scene. Behind a full-screen loading screen (a bar with a car icon
// riding on it and a percentage label) it runs the start-up stages one after another: the ad
// manager, the song catalog, the song menu, the menu music. Each stage is started by one call and
// polled once per frame through its owner's isLoadDone flag. When all are over the bar fills up,
// the menu music starts, the screen fades away and the play loader uncovers the menu; the boot
// object and its screen are then destroyed.
//
// Needs: AdsManager, DataManager, GameMenuManager, AssetBundler, MusicManager, Loader, widgets
// (CanvasGroup, Image, Label), tween. Main thread only.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"

class DataManager;
class GameMenuManager;
class AssetBundler;
namespace vt {
class CanvasGroup;
class Image;
class Label;
class Transform;
}  // namespace vt

class LOADOPEN : public vt::Manager<LOADOPEN> {
 public:
  // Wired in the scene.
  vt::GameObject* ADS = nullptr;          // carries the ad manager; activated at the ads stage
  DataManager* DATA = nullptr;            // catalog stage
  GameMenuManager* GAMEMENU = nullptr;    // menu stage
  AssetBundler* ASBUNDLE = nullptr;       // bundle stage
  vt::CanvasGroup* cgLoadOpen = nullptr;  // the boot loading screen, opacity 0..1
  vt::Image* BarLoadOnGame = nullptr;     // the bar, fill 0..1
  vt::Transform* CarLoad = nullptr;       // the car icon; its local x is the left end of its travel
  vt::Label* txtLoading = nullptr;        // the percentage label

  void Start() override;

  // "Loading N%" for a fill fraction: N truncated toward zero, no blank before the sign.
  static std::string PercentText(float fill);

 private:
  vt::Routine Boot();
  void WriteLoading();
  void FadeDone();
  float fill() const;
};
