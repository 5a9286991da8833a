#include "run/TubeController.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/input/Input.h"
#include "platform/tween/Tweens.h"
#include "run/CameraFollow.h"
#include "run/ParticeControl.h"

using namespace vt;

namespace {

// Alpha of a shared material, with the material as the tween's target (Tweens::Kill(mat)).
// No ease is named here: callers that want linear say so, the others get the library default.
Tween FadeMaterial(const MaterialPtr& mat, float to, float seconds, GameObject* owner) {
  Material* m = mat.get();
  return Tweens::To<float>([m] { return m->alpha(); }, [m](float a) { m->SetAlpha(a); }, to,
                           seconds, m, owner);
}

}  // namespace

void TubeController::CaptureScene() {
  if (isLoadTube) return;
  isLoadTube = true;
  if (ListTube) oldSizeTube = ListTube->localScale;
  lstOldQuater.clear();
  for (Transform* seg : lstTube)
    lstOldQuater.push_back(seg ? seg->localRotation : Quat(1, 0, 0, 0));
}

void TubeController::LoadTube() {
  isLoadDone = false;
  CaptureScene();
  ResetTube();
}

void TubeController::ResetTube() {
  countTube = 0;
  // A show still running would carry on from the restored tube (a half-grown tube stays huge for
  // the whole next run), so its animations end here, where they stand.
  if (matTubeLight) {
    Tweens::Kill(static_cast<const void*>(matTubeLight.get()));
    matTubeLight->SetAlpha(0.f);
  }
  for (const MaterialPtr& mat : lstMatLight) {
    if (!mat) continue;
    Tweens::Kill(static_cast<const void*>(mat.get()));
    mat->SetAlpha(0.f);
  }
  for (Transform* seg : lstTube) {
    if (!seg) continue;
    Tweens::Kill(static_cast<const void*>(seg));
    seg->localRotation = Quat(1.f, 0.f, 0.f, 0.f);
  }
  if (ListTube) {
    // The root keeps the turn the last show gave it; only its size comes back.
    Tweens::Kill(static_cast<const void*>(ListTube));
    ListTube->localScale = oldSizeTube;
  }
  isLoadDone = true;
}

void TubeController::ShowTube() {
  if (countTube == 1)
    ShowTube2_v2();
  else
    ShowTube1();
  countTube += 1;
}

void TubeController::ShowTube1() {
  CaptureScene();
  if (ParWind) ParWind->Play();
  if (CameraFollow::instance) CameraFollow::instance->CameraSpeedUp();
  for (const MaterialPtr& mat : lstMatLight) {
    if (!mat) continue;
    FadeMaterial(mat, 1.f, kShow1LightIn, gameObject).From(0.f).SetEase(Ease::Linear);
    FadeMaterial(mat, 0.f, kShow1LightOut, gameObject)
        .SetDelay(kShow1LightHold)
        .SetEase(Ease::InSine);
  }
  for (std::size_t i = 0; i < lstTube.size() && i < lstOldQuater.size(); ++i) {
    if (!lstTube[i]) continue;
    DOLocalRotateQuaternion(*lstTube[i], lstOldQuater[i], kShow1Turn)
        .From(Quat(1.f, 0.f, 0.f, 0.f))
        .SetEase(Ease::Linear);
  }
  if (ListTube)
    DOLocalRotate(*ListTube, Vec3(0.f, 0.f, kShow1TurnDegrees), kShow1Turn)
        .From(Vec3(0.f))
        .SetEase(Ease::Linear);
}

void TubeController::ShowTube2_v2() {
  CaptureScene();
  if (ParWind) ParWind->Stop();
  if (CameraFollow::instance) CameraFollow::instance->CameraSpeedDown();
  GameObject* owner = gameObject;
  const MaterialPtr last = lstMatLight.empty() ? nullptr : lstMatLight.back();
  for (const MaterialPtr& mat : lstMatLight) {
    if (!mat) continue;
    FadeMaterial(mat, 1.f, kShow2LightIn, owner).OnComplete([last, owner] {
      if (last) FadeMaterial(last, 0.f, kShow2LightOut, owner).SetEase(Ease::Linear);
    });
  }
  if (!ListTube) return;
  // Two full turns and a bit: each pass goes the long way to 360 and the second carries on
  // from where the first ended.
  DOLocalRotate(*ListTube, Vec3(0.f, 0.f, 360.f), kShow2SpinSeconds, RotateMode::FastBeyond360)
      .SetEase(Ease::Linear)
      .SetLoops(kShow2Spins, LoopType::Incremental);
  std::vector<MaterialPtr> others(lstMatLight.begin(),
                                  lstMatLight.empty() ? lstMatLight.end() : lstMatLight.end() - 1);
  DOScale(*ListTube, Vec3(kShow2Grow), kShow2GrowSeconds)
      .SetEase(Ease::Linear)
      .OnComplete([others, owner] {
        for (const MaterialPtr& mat : others)
          if (mat) FadeMaterial(mat, 0.f, kShow2LightOut, owner).SetEase(Ease::Linear);
      });
}

void TubeController::shakeTubeLight() {
  isPink = !isPink;
  if (matTubeLight) {
    Tweens::Kill(static_cast<const void*>(matTubeLight.get()));
    FadeMaterial(matTubeLight, 0.f, kFlashSeconds, gameObject).From(1.f).SetEase(Ease::Linear);
    // The colour carries the flash's hue; the fade drives the alpha again from the next step.
    matTubeLight->SetColor(isPink ? clPink : clBlue);
  }
  if (parLightOther) parLightOther->Play();
}

void TubeController::Update() {
  if (Input::GetKeyDown("q")) ShowTube1();
  if (Input::GetKeyDown("e")) ShowTube2_v2();
}
