// PlayerController: the player's car during a run. It turns horizontal finger drags into the
// car's sideways position (a relative drag projected through the run's camera at a fixed depth,
// held between x = -2.5 and 2.5), reacts to what the car's trigger meets on the track (balls,
// obstacles, glass panes, the progress walls, star boxes and star-line markers), plays the
// car's start, hit, crash and finish animations, and puts the car back for a new run, a replay
// or a continue. The car only ever moves along world x; the track comes towards it along z.
// Needs: engine, input, tween, physics, render (Camera); CameraFollow, GamePlayManager,
// SpawnNode, SfxManager, ParticeControl. The continue offer and the pause menu sit a layer up:
// the crash reaches the offer through onShowContinues, the pause is asked through isRunHeld.
#pragma once

#include <functional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Routine.h"

namespace vt {
class BoxCollider;
class Camera;
class Collider;
class GameObject;
class Transform;
}  // namespace vt
class ParticeControl;
class SceneContinues;

class PlayerController : public vt::Manager<PlayerController> {
 public:
  // Scene references.
  vt::Camera* Cam = nullptr;               // the camera that shows the run
  SceneContinues* scnContinues = nullptr;  // the continue offer opened after a crash
  // The crash spin is over (at once without a model): the continue offer opens.
  vt::Event<> onShowContinues;
  // True while the run is held (the pause menu is up): no steering. Unset: never held.
  std::function<bool()> isRunHeld;
  vt::GameObject* ButtonStart = nullptr;  // visible while the car waits for a start
  vt::Transform* Car = nullptr;           // the car's model, a child of this object
  vt::Transform* BC_Car = nullptr;        // the body piece that recoils on every hit
  // The trigger tagged "player"; off from a crash until the next start press.
  vt::BoxCollider* BoxColl = nullptr;
  ParticeControl* EffectConvert = nullptr;   // played when the car breaks a glass pane
  ParticeControl* EffectStarLine = nullptr;  // played when the car touches a star box
  std::vector<vt::Transform*> lstWheel;      // the wheels, in scene order
  std::vector<ParticeControl*> lstTrailCar;  // the trails behind the car

  bool isDie = false;      // crashed, waiting for a continue: the start button resumes
  float posDown = 0.f;     // world x of the finger's projected point minus the car's, at the press
  bool isDragNow = false;  // a drag is under way
  // Depth in front of Cam (world units) at which the finger is projected.
  const float speedDrag = 8.f;
  bool isStartPlay = false;  // steering is on
  vt::Vec3 oldPosCar{0.f};   // Car's local position at the first load; every reset returns there
  static inline bool isLoadDone = false;  // set by the first LoadCar, never cleared
  bool isLoadCar = false;                 // oldPosCar has been captured

  // The steering range and the shapes of the car root.
  static constexpr float kMinX = -2.5f;
  static constexpr float kMaxX = 2.5f;
  static inline const vt::Vec3 kRacingScale{1.f, 1.f, 0.7f};

  void LoadCar();
  void ButtonStart_Click();
  void CarPlay();
  void CarStop();
  void ConvertCar(float valuetime);
  void ResetCarContinues();
  void RosCarLose();
  void CarWin();
  void Replay();
  void CarHit();
  void PlayDrag();
  // Arrow keys and A/D: the car slides at kKeySteerSpeed, held to the same bounds as the drag.
  void KeySteer(float deltaTime);
  static constexpr float kKeySteerSpeed = 10.f;  // world units per second

  void Update() override;
  void OnTriggerEnter(vt::Collider& other) override;

 private:
  // All of it happens in the first step, without waiting.
  vt::Routine TimeLoadCar();
  // The part the three resets share: root at the origin with `rootScale`, model back in place,
  // start button shown. Changes take effect at the next animation step.
  void PutCarBack(const vt::Vec3& rootScale);
  // The finger's screen position projected `speedDrag` in front of Cam.
  bool ProjectPointer(vt::Vec3& out) const;
};
