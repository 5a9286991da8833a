// The tube area exactly as the game builds it (BuildTube), the camera rig whose field of view the
// light shows change, and the key input the developer shows listen to. Frames are 1/60 s.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "platform/automation/Registry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/tween/Tweens.h"
#include "run/CameraFollow.h"
#include "run/ParticeControl.h"
#include "run/TubeController.h"
#include "scene/Builders.h"

// Builds a fresh tube scene for each test and offers short readings of its state: root turn, wind,
// light alpha and the angle between two rotations. Tests call the tube directly or queue keys,
// step whole frames, then read the result. Time, input, the automation registry and the tube's
// load flag are shared by the whole process, so SetUp resets them before anything is built.
class TubeFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    vt::Time::Reset();
    vt::Input::Reset();
    vt::AutomationRegistry::Get().Clear();
    TubeController::isLoadDone = false;
    engine.Add(std::make_unique<vt::Input>(), vt::Slot::Input);
    ctx.engine = &engine;
    ctx.root = engine.CreateObject("GamePlay");
    ctx.GAMEPLAY = engine.CreateObject("GAMEPLAY", ctx.root);
    ctx.world = engine.CreateObject("World", ctx.GAMEPLAY);
    BuildTube(ctx);
    // The instance pointer is read only after BuildTube has created the controller.
    tube = TubeController::instance;
    camObj = engine.CreateObject("Main Camera", ctx.world);
    cam = camObj->AddComponent<vt::Camera>();
    cam->fieldOfView = 100.f;
    rig = camObj->AddComponent<CameraFollow>();
    rig->camMain = cam;
  }
  void TearDown() override {
    vt::Input::Reset();
    vt::AutomationRegistry::Get().Clear();
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Step(vt::Engine::kHeadlessStep);
  }
  // Rounding keeps a product just under a whole number from losing a frame; 0.25 s gives 15.
  static int Frames(double seconds) { return static_cast<int>(std::lround(seconds * 60.0)); }

  static float AngleBetween(const vt::Quat& a, const vt::Quat& b) {
    // A quaternion and its negative are the same rotation, so the sign is dropped and the result
    // stays within 0 to 180 degrees. The cap at 1 keeps rounding from giving acos a value it turns
    // into NaN.
    const float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    return 2.f * std::acos(std::min(1.f, d)) * vt::Mathf::Rad2Deg;
  }
  // The tube root's turn about the travel axis, degrees in [0, 360).
  float RootTurn() const { return tube->ListTube->localEulerAngles().z; }
  bool WindBlowing() const {
    // A missing or empty group counts as no wind; otherwise its first system speaks for all.
    return tube->ParWind && !tube->ParWind->childrenParticleSytems.empty() &&
           tube->ParWind->childrenParticleSytems[0]->isPlaying();
  }
  float Light(std::size_t i) const { return tube->lstMatLight[i]->alpha(); }

  vt::Engine engine;
  SceneContext ctx;
  TubeController* tube = nullptr;
  vt::GameObject* camObj = nullptr;
  vt::Camera* cam = nullptr;
  CameraFollow* rig = nullptr;
};
