// CameraFollow: the gameplay camera rig, on the camera's own object. It parks the camera in a
// side view of the waiting car, flies it behind the car in a two-leg intro when a run starts,
// then follows a damped third of the car's sideways travel every frame, looking straight down
// the tube. It shakes on hits once the car has passed the run's first type-1 row, widens and
// narrows the field of view for the tube's light shows, and rises high above the track at the
// finish. Poses are fixed values of the rig, not scene settings; the pitch held while following
// is the one the scene gave the camera, captured once.
// Needs: engine, tween, render (Camera); PlayerController, GamePlayManager.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Routine.h"

namespace vt {
class Camera;
class Transform;
}  // namespace vt

class CameraFollow : public vt::Manager<CameraFollow> {
 public:
  vt::Camera* camMain = nullptr;  // the camera whose field of view the light shows change

  const vt::Vec3 vtStart{3.5f, 1.5f, -2.5f};    // start pose position, world
  const vt::Vec3 vtMovePlay1{0.f, 1.5f, -3.f};  // first intro waypoint, world
  const vt::Vec3 vtMovePlay2{0.f, 3.f, -4.f};   // racing position, world
  const vt::Vec3 vtCamWin{0.f, 20.f, -4.f};     // finish position, local to the camera's parent
  const vt::Quat quaterStart = vt::EulerToQuat(vt::Vec3(20.f, -75.f, 0.f));
  const vt::Quat quaterPlay = vt::EulerToQuat(vt::Vec3(27.f, 0.f, 0.f));

  bool isPlaying = false;                 // the per-frame follow is on
  vt::Transform* Character = nullptr;     // the car, facing +z during play
  float xQuater = 0.f;                    // degrees: the pitch held while following
  bool isLoadCam = false;                 // xQuater has been captured
  static inline bool isLoadDone = false;  // the camera stands in its start pose
  static inline bool isInHard = false;    // hit shakes are on

  // Tuning of the moves.
  static constexpr float kFollowSmoothTime = 0.05f;  // seconds
  static constexpr float kLookBack = 500.f;          // world units behind the car
  static constexpr float kIntroLeg1 = 1.f;           // seconds
  static constexpr float kIntroLeg2 = 1.2f;          // seconds
  static constexpr float kFovWide = 125.f;           // degrees, first light show
  static constexpr float kFovNormal = 100.f;         // degrees, second light show

  void LoadCamera();
  void ResetCamera();
  void CameraStart();
  void CameraShaker();
  void CameraSpeedUp();
  void CameraSpeedDown();
  void CameraWin();

  // The follow step, once per frame while isPlaying; after the frame's moves so that the car's
  // steering and the animations of this frame are what it follows.
  void LateUpdate() override;
  void FollowStep(float deltaTime);

 private:
  void FieldOfViewTo(float degrees, float seconds);
};
