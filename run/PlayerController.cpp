#include "run/PlayerController.h"

#include "audio/SfxManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tweens.h"
#include "platform/widgets/UiScreen.h"
#include "run/CameraFollow.h"
#include "run/GamePlayManager.h"
#include "run/ParticeControl.h"
#include "run/SpawnNode.h"

using namespace vt;

namespace {

const Quat kNoTurn{1.f, 0.f, 0.f, 0.f};

}  // namespace

void PlayerController::Update() {
  if (!isStartPlay) return;
  // A paused run takes no steering: the car must be where it was when the run moves again.
  if (isRunHeld && isRunHeld()) return;
  PlayDrag();
  KeySteer(Time::deltaTime);
}

void PlayerController::KeySteer(float dt) {
  // A drag under way wins: the finger holds the car where it is.
  if (isDragNow && Input::GetMouseButton()) return;
  const int right = (Input::GetKey("right") || Input::GetKey("d")) ? 1 : 0;
  const int left = (Input::GetKey("left") || Input::GetKey("a")) ? 1 : 0;
  if (right == left || !Cam) return;
  // Which way world x runs on screen, from the camera that shows the run.
  const Vec2 mid(UiScreen::width() * 0.5f, UiScreen::height() * 0.5f);
  const float toRight = Cam->ScreenToWorldPoint(Vec3(mid.x + 1.f, mid.y, speedDrag)).x -
                        Cam->ScreenToWorldPoint(Vec3(mid.x, mid.y, speedDrag)).x;
  const float sign = toRight < 0.f ? -1.f : 1.f;
  const Vec3 at = transform().position();
  const float x = Mathf::Clamp(at.x + sign * static_cast<float>(right - left) * kKeySteerSpeed * dt,
                               kMinX, kMaxX);
  transform().SetPosition(Vec3(x, at.y, at.z));
}

bool PlayerController::ProjectPointer(Vec3& out) const {
  if (!Cam) return false;
  const Vec2 px = Input::mousePosition();
  out = Cam->ScreenToWorldPoint(Vec3(px.x, px.y, speedDrag));
  return true;
}

void PlayerController::PlayDrag() {
  Vec3 p;
  if (Input::GetMouseButtonDown()) {
    // The press only takes the offset; the car keeps it for the whole drag.
    if (!ProjectPointer(p)) return;
    posDown = p.x - transform().position().x;
    isDragNow = true;
  } else if (Input::GetMouseButton()) {
    if (!ProjectPointer(p)) return;
    const float x = Mathf::Clamp(p.x - posDown, kMinX, kMaxX);
    if (isDragNow) {
      const Vec3 at = transform().position();
      transform().SetPosition(Vec3(x, at.y, at.z));
    }
  } else if (Input::GetMouseButtonUp()) {
    isDragNow = false;
  }
}

void PlayerController::OnTriggerEnter(Collider& other) {
  GameObject* met = other.gameObject;
  if (!met) return;
  GamePlayManager* score = GamePlayManager::instance;
  SfxManager* sfx = SfxManager::instance;

  // A ball, an obstacle and a pane are one chain: the first match wins.
  if (met->CompareTag("balltrue")) {
    CarHit();
  } else if (met->CompareTag("ballfalse")) {
    isDie = true;
    // Off until the next start press: nothing else the car meets while it spins away counts.
    if (BoxColl) BoxColl->SetEnabled(false);
    if (sfx) sfx->SFX_CollDie();
    if (score) score->EffectMiss();
    if (SpawnNode::instance) SpawnNode::instance->StopNodeMove();
    RosCarLose();
  } else if (met->CompareTag("convert")) {
    if (EffectConvert) EffectConvert->Play();
    met->SetActive(false);
    if (sfx) sfx->SFX_Glass();
  }

  if (met->CompareTag("wallspawn")) {
    if (score) score->SetLineStar();
  }
  if (met->CompareTag("Star")) {
    if (sfx) sfx->SFX_StarLine();
    CarHit();
    if (EffectStarLine) EffectStarLine->Play();
    if (CameraFollow::instance) CameraFollow::instance->CameraShaker();
    if (score) score->ShakeStar();
    // Hidden at once, so the box gives its star only once.
    met->SetActive(false);
  }
  if (met->CompareTag("notstar")) {
    if (score) score->StarLineOff();
  }
}

void PlayerController::CarHit() {
  if (!BC_Car) return;
  Tweens::Kill(BC_Car);
  Transform* body = BC_Car;
  DOLocalMoveZ(*body, -0.25f, 0.1f).SetEase(Ease::Linear).OnComplete([body] {
    DOLocalMoveZ(*body, 0.f, 0.05f).SetEase(Ease::Linear);
  });
}

void PlayerController::RosCarLose() {
  isStartPlay = false;
  CarStop();
  // The model spins away from the side it was on; a car exactly at the centre counts as left.
  const float s = transform().localPosition.x > 0.f ? -1.f : 1.f;
  if (!Car) {
    onShowContinues.Emit();
    return;
  }
  DORotate(*Car, Vec3(0.f, 380.f * s, 0.f), 0.75f, RotateMode::FastBeyond360)
      .SetEase(Ease::OutSine);
  DOLocalMove(*Car, Vec3(4.f * s, 0.f, 4.f), 1.f).SetEase(Ease::OutSine).OnComplete([this] {
    onShowContinues.Emit();
  });
}

void PlayerController::CarPlay() {
  isStartPlay = true;
  for (Transform* wheel : lstWheel) {
    if (!wheel) continue;
    // A second spin on the same wheel would double its speed.
    Tweens::Kill(wheel);
    DORotate(*wheel, Vec3(142.f, 0.f, 0.f), 0.25f, RotateMode::FastBeyond360)
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Incremental);
  }
  for (ParticeControl* trail : lstTrailCar)
    if (trail) trail->Play();
}

void PlayerController::CarStop() {
  for (Transform* wheel : lstWheel) {
    if (!wheel) continue;
    Tweens::Kill(wheel);
    wheel->SetRotation(kNoTurn);
  }
  for (ParticeControl* trail : lstTrailCar)
    if (trail) trail->Stop();
}

void PlayerController::ConvertCar(float valuetime) {
  DOScale(transform(), kRacingScale, valuetime).SetEase(Ease::Linear);
}

void PlayerController::ButtonStart_Click() {
  if (BoxColl) BoxColl->SetEnabled(true);
  if (ButtonStart) ButtonStart->SetActive(false);
  if (isDie) {
    // A continue: track, song and steering go on at once, without the camera intro.
    isDie = false;
    CarPlay();
    if (SpawnNode::instance) SpawnNode::instance->StartContinues();
  } else {
    if (SfxManager::instance) SfxManager::instance->SFX_Start();
    // Steering waits for the end of the intro (START_GAMEPLAY calls CarPlay).
    if (CameraFollow::instance) CameraFollow::instance->CameraStart();
  }
}

void PlayerController::CarWin() {
  // The run is won here; the screens that follow can be closed with the game at any moment.
  if (GamePlayManager::instance) GamePlayManager::instance->SaveFinish();
  isStartPlay = false;
  CarStop();
  Tweens::Kill(&transform());
  if (CameraFollow::instance) CameraFollow::instance->CameraWin();
  if (SfxManager::instance) SfxManager::instance->SFX_Finish();
  DOLocalMoveX(transform(), 0.f, 1.5f).SetEase(Ease::Linear).OnComplete([] {
    if (GamePlayManager::instance) GamePlayManager::instance->ShowFinish();
  });
  // Down the tube and out of sight.
  DOLocalMoveZ(transform(), 200.f, 3.f).SetEase(Ease::InOutSine);
}

void PlayerController::PutCarBack(const Vec3& rootScale) {
  // Whatever still runs on the car (a drive-off, a crash spin) would undo the reset.
  Tweens::Kill(&transform());
  BoxCollider* box = BoxColl;
  DOMove(transform(), Vec3(0.f), 0.f).OnComplete([box] {
    // Put back, not driven back: the way from the old place must not meet any row.
    if (box) box->ResetSweep();
  });
  DOScale(transform(), rootScale, 0.f);
  if (Car) {
    Tweens::Kill(Car);
    DORotateQuaternion(*Car, kNoTurn, 0.f);
    DOLocalMove(*Car, oldPosCar, 0.f);
  }
  if (ButtonStart) ButtonStart->SetActive(true);
}

Routine PlayerController::TimeLoadCar() {
  isDie = false;
  PutCarBack(Vec3(1.f));
  isLoadDone = true;
  co_return;
}

void PlayerController::LoadCar() {
  if (!isLoadCar) {
    isLoadCar = true;
    if (Car) oldPosCar = Car->localPosition;
  }
  // The routine never waits; an inactive car (no routines) still has to be ready for the loader.
  if (gameObject->activeInHierarchy()) {
    StartCoroutine(TimeLoadCar());
  } else {
    isDie = false;
    PutCarBack(Vec3(1.f));
    isLoadDone = true;
  }
}

void PlayerController::Replay() {
  isDie = false;
  PutCarBack(Vec3(1.f));
}

void PlayerController::ResetCarContinues() { PutCarBack(kRacingScale); }
