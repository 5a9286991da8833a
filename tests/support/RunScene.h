// The run as the game builds it, for the render tests and the render benchmark: the play
// scene's own builders (frame, tube, track, car, HUD) with a chart of ball rows and glass panes
// loaded the way the play loader loads a level, and the run started by the START button. The
// car is never steered; the rows hold only balls and panes, so the run goes on to its end.
#pragma once

#include <string>
#include <vector>

#include "content/AssetBundler.h"
#include "content/DataManager.h"
#include "platform/automation/Registry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/format/Chart.h"
#include "platform/render/ParticleSystem.h"
#include "run/CameraFollow.h"
#include "run/GamePlayManager.h"
#include "run/PlayerController.h"
#include "run/SpawnNode.h"
#include "run/TubeController.h"
#include "scene/Builders.h"
#include "scene/LayerWiring.h"

namespace runscene {

// `rows` rows 0.4 s apart: full ball rows, single balls, pairs and the sweeping ball, a glass
// pane every 16th row, the tube lights on every 25th.
inline vt::format::Chart Chart(int rows) {
  static const int kTypes[] = {5, 13, 22, 10, 23, 12, 5, 3};
  vt::format::Chart chart;
  for (int k = 0; k < rows; ++k)
    chart.entries.push_back({k % 16 == 8 ? 1 : kTypes[k % 8], 20.0 + 4.0 * k, k % 25 == 5});
  chart.timesong = chart.RunTime();
  chart.sizeball = 4;
  return chart;
}

class RunScene {
 public:
  SceneContext ctx;
  AssetBundler* bundler = nullptr;

  // Builds and loads the run in `engine` (which has its input, interface and renderer systems).
  // False when a part is missing or the chart does not load.
  bool Build(vt::Engine& engine, int rows = 120) {
    vt::Time::Reset();
    vt::AutomationRegistry::Get().Clear();
    TubeController::isLoadDone = false;
    SpawnNode::isLoadDone = false;
    CameraFollow::isInHard = false;
    ctx.engine = &engine;
    BuildFrame(ctx);
    BuildTube(ctx);
    BuildTrack(ctx);
    BuildCar(ctx);
    BuildHud(ctx);
    bundler = engine.CreateObject("AssetBundler", ctx.root)->AddComponent<AssetBundler>();
    WireAssetBundler(*bundler);
    const vt::format::Chart chart = Chart(rows);
    InfoDataLevel level;
    level.timesong = static_cast<float>(chart.timesong);
    level.sizeball = static_cast<float>(chart.sizeball);
    DataManager::listLevels = {level};
    GamePlayManager* gm = GamePlayManager::instance;
    if (!gm || !TubeController::instance || !PlayerController::instance || !SpawnNode::instance ||
        !CameraFollow::instance)
      return false;
    // The play loader's road: show the gameplay group, record the level, prepare every part.
    ctx.GAMEPLAY->SetActive(true);
    gm->LoadData(0);
    TubeController::instance->LoadTube();
    CameraFollow::instance->LoadCamera();
    PlayerController::instance->LoadCar();
    bundler->strData = chart.ToJson();
    SpawnNode::instance->SpawnLevel();
    return SpawnNode::isLoadDone;
  }

  // What the START button does.
  void Start() { PlayerController::instance->ButtonStart_Click(); }

  // Particles alive in every effect of the scene.
  int Particles() const {
    std::vector<vt::ParticleSystem*> systems;
    ctx.root->GetComponentsInChildren(systems, true);
    int n = 0;
    for (const vt::ParticleSystem* ps : systems) n += ps->particleCount();
    return n;
  }

  ~RunScene() {
    DataManager::listLevels.clear();
    vt::AutomationRegistry::Get().Clear();
  }
};

}  // namespace runscene
