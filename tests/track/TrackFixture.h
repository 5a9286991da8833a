// A small play scene for the track tests: the track area exactly as the game builds it
// (BuildTrack), the level-file holder that carries the chart text, and one catalog record.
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
#include "platform/physics/BoxCollider.h"
#include "run/InfoNode.h"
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

// n rows of one ball each, evenly spaced by `step` chart units starting at `step`.
inline std::vector<ChartRow> EvenRows(int n, double step = 10.0, int type = 13) {
  std::vector<ChartRow> rows;
  for (int k = 0; k < n; ++k) rows.push_back({type, step * (k + 1), 0});
  return rows;
}

class TrackFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    vt::Time::Reset();
    vt::Random::InitState(7u);
    ctx.engine = &engine;
    ctx.root = engine.CreateObject("GamePlay");
    ctx.world = engine.CreateObject("World", ctx.root);
    BuildTrack(ctx);
    spawn = SpawnNode::instance;
    ASSERT_NE(spawn, nullptr);
    bundler = engine.CreateObject("AssetBundler", ctx.root)->AddComponent<AssetBundler>();
    WireAssetBundler(*bundler);
    SpawnNode::isLoadDone = false;
    SetLevel(10.f, 1.f);
  }
  void TearDown() override {
    DataManager::listLevels.clear();
    SpawnNode::isLoadDone = false;
  }

  // Catalog record of level 0.
  void SetLevel(float timesong, float sizeball) {
    InfoDataLevel lv;
    lv.idLevel = 0;
    lv.timesong = timesong;
    lv.sizeball = sizeball;
    DataManager::listLevels = {lv};
  }

  void Load(const std::vector<ChartRow>& rows) {
    bundler->strData = ChartText(rows);
    spawn->SpawnLevel();
  }

  void Step(int frames, double dt = vt::Engine::kHeadlessStep) {
    for (int i = 0; i < frames; ++i) engine.Step(dt);
  }

  // A car stand-in: the trigger the rows and balls look for, at the world origin.
  vt::GameObject* MakeCar(vt::Vec3 size = vt::Vec3(1.f, 0.6f, 1.4f)) {
    vt::GameObject* car = engine.CreateObject("Car", ctx.world);
    car->tag = "player";
    car->AddComponent<vt::BoxCollider>(size, vt::Vec3(0.f, 0.3f, 0.f));
    return car;
  }

  InfoNode* Slot(int j) const { return spawn->lstInfoNodePool[j]; }
  float ContainerZ() const { return spawn->transform().localPosition.z; }

  vt::Engine engine;
  SceneContext ctx;
  SpawnNode* spawn = nullptr;
  AssetBundler* bundler = nullptr;
};
