// A small play scene for the car, camera and bot tests: the track and the car areas exactly as
// the game builds them (BuildTrack, BuildCar), the level-file holder that carries the chart
// text, the score keeper, one catalog record, and the pointer and interface systems a person's
// input goes through. Frames are the headless 1/60 s.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/AssetBundler.h"
#include "content/DataManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/format/Chart.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/services/Services.h"
#include "platform/tween/Tweens.h"
#include "platform/widgets/UiScreen.h"
#include "platform/widgets/UiSystem.h"
#include "run/AutoPilot.h"
#include "run/CameraFollow.h"
#include "run/GamePlayManager.h"
#include "run/InfoNode.h"
#include "run/PlayerController.h"
#include "run/SpawnNode.h"
#include "scene/Builders.h"
#include "scene/LayerWiring.h"

struct ChartRow {
  int type = 13;
  double ypos = 0;
  int typeothermap = 0;
};

// Chart text as the tools write it (the placeholder element 0 included).
inline std::string ChartText(const std::vector<ChartRow>& rows) {
  vt::format::Chart chart;
  for (const ChartRow& r : rows) chart.entries.push_back({r.type, r.ypos, r.typeothermap});
  return chart.ToJson();
}

// Counts what the car's trigger meets, by tag; sits on the car root beside PlayerController.
class ContactLog : public vt::Component {
 public:
  std::vector<std::string> tags;
  void OnTriggerEnter(vt::Collider& other) override { tags.push_back(other.gameObject->tag); }
  int Count(const std::string& tag) const {
    int n = 0;
    for (const auto& t : tags) n += t == tag;
    return n;
  }
};

class CarFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    vt::Time::Reset();
    vt::Random::InitState(7u);
    vt::Input::Reset();
    vt::UiSystem::Reset();
    vt::UiScreen::Reset();
    vt::Services::Reset();
    PlayerController::isLoadDone = false;
    CameraFollow::isLoadDone = false;
    CameraFollow::isInHard = false;
    SpawnNode::isLoadDone = false;
    engine.Add(std::make_unique<vt::Input>(), vt::Slot::Input);
    engine.Add(std::make_unique<vt::UiSystem>(), vt::Slot::Interface);

    ctx.engine = &engine;
    ctx.root = engine.CreateObject("GamePlay");
    ctx.GAMEPLAY = engine.CreateObject("GAMEPLAY", ctx.root);
    ctx.world = engine.CreateObject("World", ctx.GAMEPLAY);
    ctx.hudCanvas = engine.CreateObject("HudCanvas", ctx.GAMEPLAY);
    BuildTrack(ctx);
    BuildCar(ctx);
    WireGamePlay(
        *engine.CreateObject("GamePlayManager", ctx.root)->AddComponent<GamePlayManager>());
    bundler = engine.CreateObject("AssetBundler", ctx.root)->AddComponent<AssetBundler>();
    WireAssetBundler(*bundler);
    pc = PlayerController::instance;
    rig = CameraFollow::instance;
    spawn = SpawnNode::instance;
    bot = ctx.root->Find("AutoPilot")->GetComponent<AutoPilot>();
    ASSERT_NE(pc, nullptr);
    ASSERT_NE(rig, nullptr);
    ASSERT_NE(spawn, nullptr);
    cam = pc->Cam;
    ASSERT_NE(cam, nullptr);
    SetLevel(20.f, 4.f);
  }
  void TearDown() override {
    DataManager::listLevels.clear();
    vt::Services::Reset();
    vt::Input::Reset();
  }

  void SetLevel(float timesong, float sizeball) {
    InfoDataLevel lv;
    lv.timesong = timesong;
    lv.sizeball = sizeball;
    DataManager::listLevels = {lv};
  }
  void Load(const std::vector<ChartRow>& rows) {
    bundler->strData = ChartText(rows);
    spawn->SpawnLevel();
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Step(vt::Engine::kHeadlessStep);
  }
  static int Frames(double seconds) { return static_cast<int>(std::lround(seconds * 60.0)); }
  void StepSeconds(double seconds) { Step(Frames(seconds)); }

  // The play loader's preparation of a run, car and camera part.
  void PrepareRun() {
    rig->LoadCamera();
    pc->LoadCar();
    Step();
  }

  // Screen point whose projection at the steering depth has world x `x` (the camera has no yaw
  // while racing, so a sideways shift keeps the depth).
  vt::Vec2 PointerFor(float x, float screenY = 200.f) const {
    vt::Vec3 p = cam->ScreenToWorldPoint(vt::Vec3(270.f, screenY, pc->speedDrag));
    p.x = x;
    vt::Vec3 s = cam->WorldToScreenPoint(p);
    return vt::Vec2(s.x, s.y);
  }
  float Projected(vt::Vec2 px) const {
    return cam->ScreenToWorldPoint(vt::Vec3(px.x, px.y, pc->speedDrag)).x;
  }

  // A trigger tagged `tag` standing on the car (it meets the car at the next step).
  vt::GameObject* Touch(const std::string& tag, float x = 0.f) {
    vt::GameObject* o = engine.CreateObject("Thing_" + tag, ctx.world);
    o->tag = tag;
    o->transform.localPosition = vt::Vec3(x, 0.4f, 0.f);
    o->AddComponent<vt::BoxCollider>(vt::Vec3(0.5f));
    return o;
  }

  // A click through the pointer, as a person does it: press on the widget, release next frame.
  void ClickWithPointer(vt::GameObject* widget) {
    vt::Vec2 c;
    ASSERT_TRUE(vt::UiSystem::ScreenCenter(widget, c));
    vt::Input::QueuePointerDown(c);
    Step();
    vt::Input::QueuePointerUp();
    Step();
  }

  float CarX() const { return pc->transform().position().x; }

  vt::Engine engine;
  SceneContext ctx;
  PlayerController* pc = nullptr;
  CameraFollow* rig = nullptr;
  SpawnNode* spawn = nullptr;
  AutoPilot* bot = nullptr;
  AssetBundler* bundler = nullptr;
  vt::Camera* cam = nullptr;
};
