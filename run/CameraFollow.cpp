#include "run/CameraFollow.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tweens.h"
#include "run/GamePlayManager.h"
#include "run/PlayerController.h"

using namespace vt;

void CameraFollow::LateUpdate() {
  if (isPlaying) FollowStep(Time::deltaTime);
}

void CameraFollow::FollowStep(float dt) {
  Transform& cam = transform();
  if (Character) {
    const Vec3 look = Character->position() - kLookBack * Character->forward();
    const Vec3 c = cam.position();
    // A fresh velocity every frame: the lag depends on the frame time alone, never on how the
    // camera moved before.
    float velocity = 0.f;
    const float x = Mathf::SmoothDamp(c.x, look.x / 3.f, velocity, kFollowSmoothTime, dt);
    cam.SetPosition(Vec3(x, c.y, c.z));
  }
  cam.SetEulerAngles(Vec3(xQuater, 0.f, 0.f));
}

void CameraFollow::LoadCamera() {
  isLoadDone = false;
  if (!isLoadCam) {
    isLoadCam = true;
    xQuater = transform().eulerAngles().x;
  }
  ResetCamera();
}

void CameraFollow::ResetCamera() {
  isInHard = false;
  isPlaying = false;
  // An intro or a finish rise still running would carry the camera away from the start pose.
  Tweens::Kill(&transform());
  DOMove(transform(), vtStart, 0.f);
  DORotateQuaternion(transform(), quaterStart, 0.f);
  isLoadDone = true;
}

void CameraFollow::CameraStart() {
  if (PlayerController::instance) PlayerController::instance->ConvertCar(1.f);
  Transform& cam = transform();
  Transform* camPtr = &cam;
  DOMove(cam, vtMovePlay1, kIntroLeg1)
      .From(vtStart)
      .SetEase(Ease::Linear)
      .OnComplete([this, camPtr] {
        DOMove(*camPtr, vtMovePlay2, kIntroLeg2).SetEase(Ease::Linear).OnComplete([this] {
          isPlaying = true;
          if (GamePlayManager::instance) GamePlayManager::instance->START_GAMEPLAY();
        });
      });
  DORotateQuaternion(cam, quaterPlay, kIntroLeg1).From(quaterStart).SetEase(Ease::Linear);
}

void CameraFollow::CameraShaker() {
  if (!isInHard) return;
  // A shake still running, or the finish rise, stops where it is.
  Tweens::Kill(&transform());
  DOShakePosition(transform(), 0.1f, Vec3(0.1f), 50, 90.f, false, true);
}

void CameraFollow::FieldOfViewTo(float degrees, float seconds) {
  Camera* cam = camMain;
  if (!cam) return;
  Tweens::To<float>([cam] { return cam->fieldOfView; }, [cam](float v) { cam->fieldOfView = v; },
                    degrees, seconds, cam, cam->gameObject)
      .SetEase(Ease::Linear);
}

void CameraFollow::CameraSpeedUp() { FieldOfViewTo(kFovWide, 1.f); }

void CameraFollow::CameraSpeedDown() { FieldOfViewTo(kFovNormal, 1.f); }

void CameraFollow::CameraWin() { DOLocalMove(transform(), vtCamWin, 3.f).SetEase(Ease::InOutSine); }
