#include "run/InfoNode.h"

#include "audio/SfxManager.h"
#include "platform/engine/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "run/CameraFollow.h"
#include "run/EffectNodeFailse.h"
#include "run/GamePlayManager.h"
#include "run/SpawnNode.h"
#include "run/TubeController.h"

using namespace vt;

namespace {

// What a type code builds: ball slots 0..4, then obstacles 0 and 1 with their local x.
struct RowShape {
  bool balls[5];
  bool obstacle0, obstacle1;
  float x0, x1;
};

// `side` is the side obstacles' offset (xPosFalse); 0 and ±1.5 are fixed positions.
RowShape ShapeOf(int code, float side) {
  constexpr bool o = false, X = true;
  // clang-format off
  switch (code) {
    case 3:   return {{o, X, X, X, o}, o, o, 0, 0};
    case 5:   return {{X, X, X, X, X}, o, o, 0, 0};
    case 10:
    case 11:  return {{X, o, o, o, o}, o, o, 0, 0};
    case 12:  return {{o, X, o, o, o}, o, o, 0, 0};
    case 13:  return {{o, o, X, o, o}, o, o, 0, 0};
    case 14:  return {{o, o, o, X, o}, o, o, 0, 0};
    case 15:  return {{o, o, o, o, X}, o, o, 0, 0};
    case 20:  return {{X, X, o, o, o}, o, o, 0, 0};
    case 21:  return {{o, o, o, X, X}, o, o, 0, 0};
    case 22:  return {{X, X, o, o, o}, X, o, 1.5f, 0};
    case 23:  return {{o, o, o, X, X}, X, o, -1.5f, 0};
    case -10: return {{o, o, o, o, o}, X, o, 0.f, 0};
    case -11: return {{o, o, o, o, o}, X, o, side, 0};
    case -12: return {{o, o, o, o, o}, X, o, -side, 0};
    case -20: return {{o, o, o, o, o}, X, X, -side, side};
    case -21: return {{o, o, o, o, o}, X, X, -side, 0.f};
    case -22: return {{o, o, o, o, o}, X, X, 0.f, side};
    default:  return {{o, o, o, o, o}, o, o, 0, 0};  // 0, 1, 999 and unknown codes
  }
  // clang-format on
}

}  // namespace

bool InfoNode::IsScoringCode(int code) {
  // clang-format off
  switch (code) {
    case 3: case 5: case 10: case 11: case 12: case 13: case 14: case 15:
    case 20: case 21: case 22: case 23:
      return true;
    default:
      return false;
  }
  // clang-format on
}

void InfoNode::SetDataNode(float zPos, int typeNode_, bool isTubeLight_) {
  isTubeLight = isTubeLight_;
  typeNode = typeNode_;
  isHit = false;
  CheckEffNode();
  transform().SetLocalZ(zPos);
  // The row is placed, not moved: it must not sweep through the car on its way.
  PhysicsSystem::ResetSweeps(*gameObject);

  const bool pane = (typeNode == 0 || typeNode == 1);
  if (NodeConvert) NodeConvert->SetActive(pane);
  if (PlaneConvert) PlaneConvert->SetActive(pane);

  isNotNodeMusic = !IsScoringCode(typeNode);
  const RowShape s = ShapeOf(typeNode, xPosFalse);
  SetNodeTrue(s.balls[0], s.balls[1], s.balls[2], s.balls[3], s.balls[4]);
  SetNodeFalse(s.obstacle0, s.obstacle1, s.x0, s.x1);

  if (typeNode == 10) {
    // Sweeping balls start at different moments so that neighbouring rows do not move in step.
    const int r = Random::Range(0, 10);
    Invoke("NodeMove", static_cast<float>(r) / 10.f, [this] { NodeMove(); });
  }
}

void InfoNode::SetNodeTrue(bool b1, bool b2, bool b3, bool b4, bool b5) {
  const bool on[5] = {b1, b2, b3, b4, b5};
  for (std::size_t i = 0; i < lstNodeTrue.size() && i < 5; ++i)
    if (lstNodeTrue[i]) lstNodeTrue[i]->SetActive(on[i]);
}

void InfoNode::SetNodeFalse(bool b1, bool b2, float xPos1, float xPos2) {
  GameObject* o0 = lstNodeFalse.size() > 0 ? lstNodeFalse[0] : nullptr;
  GameObject* o1 = lstNodeFalse.size() > 1 ? lstNodeFalse[1] : nullptr;
  if (o0) o0->SetActive(b1);
  if (o1) o1->SetActive(b2);
  if (b1) {
    if (o0) o0->transform.SetLocalX(xPos1);
    if (EffectFail1) EffectFail1->OnEffect();
  }
  if (b2) {
    if (o1) o1->transform.SetLocalX(xPos2);
    if (EffectFail2) EffectFail2->OnEffect();
  }
}

void InfoNode::NodeMove() {
  if (lstNodeTrue.empty() || !lstNodeTrue[0]) return;
  Transform& ball = lstNodeTrue[0]->transform;
  sqMoveNode = Sequence::Create();
  sqMoveNode.Append(DOLocalMoveX(ball, kBall0SweepEnd, 1.f).SetEase(Ease::Linear));
  sqMoveNode.SetLoops(-1, LoopType::Yoyo);
}

void InfoNode::CheckEffNode() {
  if (EffectFail1) EffectFail1->CheckOffEff();
  if (EffectFail2) EffectFail2->CheckOffEff();
  // A sweep still waiting for its start would otherwise set off on the next row.
  CancelInvoke("NodeMove");
  if (sqMoveNode.IsActive()) {
    sqMoveNode.Kill();
    sqMoveNode = {};
    if (!lstNodeTrue.empty() && lstNodeTrue[0]) {
      lstNodeTrue[0]->transform.SetLocalX(kBall0Rest);
      PhysicsSystem::ResetSweeps(*lstNodeTrue[0]);
    }
  }
}

void InfoNode::NodeHit() {
  if (!isHit) {
    isHit = true;
    if (GamePlayManager::instance) GamePlayManager::instance->EffectPerfect();
    if (SfxManager::instance) SfxManager::instance->SFX_HitCube();
    if (TubeController::instance) TubeController::instance->shakeTubeLight();
    if (CameraFollow::instance) CameraFollow::instance->CameraShaker();
  }
  if (GamePlayManager::instance) GamePlayManager::instance->ScorePlus();
}

void InfoNode::NodeContinues() {
  if (transform().position().z >= 30.f) return;
  isNotNodeMusic = true;
  for (GameObject* ball : lstNodeTrue)
    if (ball) ball->SetActive(false);
  for (GameObject* obstacle : lstNodeFalse)
    if (obstacle) obstacle->SetActive(false);
  if (NodeConvert) NodeConvert->SetActive(false);
}

void InfoNode::OnTriggerEnter(Collider& other) {
  const GameObject* o = other.gameObject;
  if (!o) return;
  if (o->CompareTag("player")) {
    if (typeNode == 1) CameraFollow::isInHard = true;
    if (isTubeLight && TubeController::instance) TubeController::instance->ShowTube();
    if (!isHit && !isNotNodeMusic && GamePlayManager::instance)
      GamePlayManager::instance->EffectMiss();
  } else if (o->CompareTag("wallspawn")) {
    SpawnNode* spawn = SpawnNode::instance;
    if (!spawn) return;
    // Only a wall that stays put recycles rows. Other rows and the finish gate carry the same tag
    // (the car counts them), but they travel with the track and can only touch this row when
    // two rows are placed on top of each other.
    for (const GameObject* p = o; p; p = p->parent())
      if (p == spawn->gameObject) return;
    spawn->SpawnNext(this);
  }
}
