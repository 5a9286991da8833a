// InfoNode: one row of the track. The spawner hands it a chart entry with SetDataNode and the row
// shows the balls, obstacles or glass pane that the entry's type code asks for; it scores when
// the car touches a ball, counts a miss when the car passes a scoring row untouched, and asks the
// spawner for its next entry when it reaches the recycling wall behind the car.
//
// Type codes (ball slots 0..4 stand left to right at x -2..2; obstacles at local x):
//   0, 1   glass pane, no balls (1 also turns the camera's hit shakes on when passed)
//   3      balls 1 2 3              5      balls 0..4
//   10     ball 0 sweeping -2..+2   11..15 one ball, slot 0..4
//   20     balls 0 1                21     balls 3 4
//   22     balls 0 1, obstacle +1.5 23     balls 3 4, obstacle -1.5
//   -10 / -11 / -12     one obstacle at 0 / +2.5 / -2.5
//   -20 / -21 / -22     obstacles at -2.5 and +2.5 / -2.5 and 0 / 0 and +2.5
//   999 and any other   an empty row (999 is what the spawner gives a star-line row)
// Codes with balls are scoring rows.
// Needs: engine, tween, physics (trigger contacts by tag), Random; SpawnNode, GamePlayManager,
// TubeController, CameraFollow, SfxManager.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/Tweens.h"

class EffectNodeFailse;

class InfoNode : public vt::Component {
 public:
  // Template references.
  std::vector<vt::GameObject*> lstNodeTrue;   // ball slots 0..4, each with an InfoNodeTrue
  std::vector<vt::GameObject*> lstNodeFalse;  // obstacle slots 0 and 1
  vt::GameObject* NodeConvert = nullptr;      // the glass pane
  vt::GameObject* PlaneConvert = nullptr;     // shown together with the pane
  EffectNodeFailse* EffectFail1 = nullptr;    // spikes of obstacle 0
  EffectNodeFailse* EffectFail2 = nullptr;    // spikes of obstacle 1

  std::int32_t typeNode = 0;
  bool isTubeLight = false;      // passing the row starts the tube light
  bool isHit = false;            // a ball of the current row has been hit
  bool isNotNodeMusic = true;    // no scoring balls: passing it untouched is no miss
  const float xPosFalse = 2.5f;  // side offset of a side obstacle
  vt::Sequence sqMoveNode;       // ball 0's sweep (code 10); empty otherwise

  // Rest and sweep end of ball 0.
  static constexpr float kBall0Rest = -2.f;
  static constexpr float kBall0SweepEnd = 2.f;

  void SetDataNode(float zPos, int typeNode, bool isTubeLight);
  void NodeHit();
  void NodeContinues();
  void OnTriggerEnter(vt::Collider& other) override;

  // Whether a code is a scoring row (has balls).
  static bool IsScoringCode(int code);

 private:
  void SetNodeTrue(bool b1, bool b2, bool b3, bool b4, bool b5);
  void SetNodeFalse(bool b1, bool b2, float xPos1, float xPos2);
  void NodeMove();
  void CheckEffNode();
};
