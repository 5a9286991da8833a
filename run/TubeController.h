// TubeController: the tube the car rides in. Before each run it puts the tube back the way the
// run starts (segments straight, lights off, the scene's size); when the car passes a tube-light
// row it plays one of the two light shows (the first twists the segments back into their scene
// shape while the whole tube turns a quarter turn and the wind starts; the second lights
// everything, spins the tube twice and grows it twenty times around the car); and on every row
// hit it flashes the hit light, blue and pink in turn. Q and E play the two shows by hand.
// Needs: engine, tween, input (keys), render (Material); CameraFollow, ParticeControl.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/render/Material.h"

namespace vt {
class Transform;
}
class ParticeControl;

class TubeController : public vt::Manager<TubeController> {
 public:
  static inline bool isLoadDone = false;  // the tube is ready for a run; the play loader polls it

  // Scene references.
  vt::Transform* ListTube = nullptr;         // the tube's root, rotated and scaled as a whole
  std::vector<vt::Transform*> lstTube;       // the segments, each rotated on its own
  std::vector<vt::MaterialPtr> lstMatLight;  // light materials; the last one is handled apart
  vt::MaterialPtr matTubeLight;              // the hit light
  ParticeControl* parLightOther = nullptr;   // played with each hit flash
  ParticeControl* ParWind = nullptr;         // started by the first show, stopped by the second

  // State.
  std::vector<vt::Quat> lstOldQuater;  // each segment's local rotation in the scene
  vt::Vec3 oldSizeTube{1.f};           // ListTube's local scale in the scene
  std::int32_t countTube = 0;          // tube-light rows passed in this run
  bool isLoadTube = false;             // the scene values have been captured
  bool isPink = true;                  // the colour the last hit flash used; lives for the app
  const vt::Color clPink = vt::Color(255.f / 255.f, 0.f, 240.f / 255.f, 60.f / 255.f);
  const vt::Color clBlue = vt::Color(0.f, 1.f, 1.f, 60.f / 255.f);

  // Tuning of the shows and the flash (seconds, degrees, times the scene's size).
  static constexpr float kShow1LightIn = 0.2f;
  static constexpr float kShow1LightHold = 1.f;
  static constexpr float kShow1LightOut = 1.f;
  static constexpr float kShow1Turn = 2.f;
  static constexpr float kShow1TurnDegrees = 90.f;
  static constexpr float kShow2LightIn = 0.5f;
  static constexpr float kShow2LightOut = 0.5f;
  static constexpr float kShow2SpinSeconds = 1.f;
  static constexpr int kShow2Spins = 2;
  static constexpr float kShow2Grow = 20.f;
  static constexpr float kShow2GrowSeconds = 2.f;
  static constexpr float kFlashSeconds = 0.5f;

  void LoadTube();
  void ShowTube();
  void shakeTubeLight();

  // The two light shows, public for the developer keys and tests.
  void ShowTube1();
  void ShowTube2_v2();
  // Back to the start of a run; part of LoadTube.
  void ResetTube();

  // Developer control: Q plays the first show, E the second, both in the same frame if asked.
  void Update() override;

 private:
  // Captures the scene's values the first time only. It never waits, so it runs as a plain
  // call: that also works while the gameplay group is still hidden.
  void CaptureScene();
};
