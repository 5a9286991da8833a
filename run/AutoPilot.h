// AutoPilot: a bot that plays a run through the same pointer a person uses, for demos, tests and
// chart checks (`--autoplay`). It presses the start button where it shows on screen, then holds
// the pointer and drags towards the balls of the coming rows while keeping clear of obstacles,
// planning over the rows that are already on the track (the node pool) and nothing beyond.
// The finger's moves are limited to a human speed. When the run ends it prints how it went
// (score, stars, crash or finish); in a headless `--play-level` run it then ends the program.
// Needs: engine, input, widgets (UiSystem, to find and check the start button), render
// (Camera), physics (colliders' bounds); PlayerController, SpawnNode, InfoNode, GamePlayManager.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace vt {
class GameObject;
}
class PlayerController;

class AutoPilot : public vt::Component {
 public:
  // Tuning.
  float fingerSpeed = 24.f;    // world units per second the car is dragged at most
  float clearance = 0.15f;     // world units kept free around an obstacle, on top of touching
  float horizon = 90.f;        // world units ahead that the plan looks at
  float startDelay = 0.4f;     // seconds the start button is shown before the bot presses it
  float pressHeight = 0.22f;   // where the finger rests, as a fraction of the screen height
  float noRunTimeout = 180.f;  // headless: seconds without a run before the bot gives up

  // What the bot saw of the last run (also printed).
  struct Result {
    bool ended = false;
    bool finished = false;  // false: crashed
    int score = 0;
    int stars = 0;
    float seconds = 0.f;  // of racing
  };
  Result last;
  int runsEnded = 0;

  // Off unless vt::Services::autoplay was set when the bot was made (tests may switch it).
  bool isOn = false;
  // Headless `--play-level` runs end the program once the run has ended.
  bool quitWhenDone = false;

  AutoPilot();
  void LateUpdate() override;

  // The x the car should be at now, from the rows ahead (exposed for tests).
  float PlanTarget();

 private:
  enum class Finger { Up, OnButton, Steering };

  struct Item {
    float xMin, xMax;  // world x extent (balls predicted at the row's arrival)
    bool obstacle;
  };
  struct Row {
    float tStart, tEnd;  // seconds until the car's collider meets it and leaves it
    std::vector<Item> items;
  };

  void PressStartButton(PlayerController& pc);
  void Steer(PlayerController& pc, float dt);
  void ReleaseFinger();
  void Report(PlayerController& pc, bool finished);
  void GatherRows(PlayerController& pc, std::vector<Row>& rows);
  float PredictX(vt::GameObject* ball, float x, float t) const;
  void MeasureSpeed(float dt);

  Finger finger_ = Finger::Up;
  vt::Vec2 fingerPx_{0.f};
  float pressOffset_ = 0.f;  // finger's projected x minus the car's, at the press
  float buttonShownFor_ = 0.f;
  bool racing_ = false;
  float racingTime_ = 0.f;
  float waitTime_ = 0.f;
  float trackSpeed_ = 0.f;  // units per second the rows come towards the car
  float lastTrackZ_ = 0.f;
  bool haveTrackZ_ = false;
  std::unordered_map<vt::GameObject*, float> lastBallX_;
  std::unordered_map<vt::GameObject*, float> ballVelocity_;
};
