#include "run/SpawnNode.h"

#include <algorithm>
#include <string>

#include "audio/AudioOffset.h"
#include "audio/MusicManager.h"
#include "content/AssetBundler.h"
#include "content/DataManager.h"
#include "content/GameSettings.h"
#include "platform/device/Log.h"
#include "platform/engine/Time.h"
#include "platform/format/Chart.h"
#include "platform/physics/PhysicsSystem.h"
#include "run/GamePlayManager.h"
#include "run/InfoNode.h"
#include "run/LoopMapOther.h"
#include "run/PlayerController.h"

using namespace vt;

bool SpawnNode::ReadChart(std::string_view strData, float sizeball, std::vector<InfoDataNode>& out,
                          std::string& error) {
  out.clear();
  format::Chart chart;
  if (!chart.Parse(strData, error)) return false;
  out.reserve(chart.entries.size());
  for (const format::ChartEntry& e : chart.entries) {
    // Single precision, as the rows were authored.
    out.emplace_back(e.type, sizeball * static_cast<float>(e.ypos), e.typeothermap == 1);
  }
  return true;
}

std::string_view SpawnNode::ChartText() {
  return AssetBundler::instance ? std::string_view(AssetBundler::instance->strData)
                                : std::string_view();
}

void SpawnNode::SpawnLevel() {
  gameObject->SetActive(true);
  ResetLoopMap();
  idLevel = GamePlayManager::instance ? GamePlayManager::instance->idLevel : 0;
  KillRun();
  if (Finish) Finish->SetActive(false);
  if (BoxStar) BoxStar->SetActive(false);
  ParkStarLine();
  transform().SetLocalZ(0.f);
  PhysicsSystem::ResetSweeps(*gameObject);
  isLoadDone = false;
  if (isNodePool) {
    timeSpawnLevel(idLevel, ChartText());
  } else {
    SpawnPool();
  }
}

void SpawnNode::SpawnPool() {
  lstInfoNodePool.clear();
  lstInfoNodePool.reserve(numNodePool);
  for (int i = 0; i < numNodePool; ++i) {
    GameObject* node =
        NodePrefabs ? gameObject->engine().Instantiate(NodePrefabs, nullptr) : nullptr;
    InfoNode* info = node ? node->GetComponent<InfoNode>() : nullptr;
    if (!info) {
      // Without a template that carries an InfoNode there is nothing to fill; every later
      // step checks the pool's size, so the level simply shows no rows.
      Log::Error("SpawnNode: the node template makes no object with an InfoNode");
      if (node) gameObject->engine().DestroyImmediate(node);
      break;
    }
    node->transform.SetParent(&transform(), true);
    node->transform.localScale = Vec3(1.f);
    node->name = std::to_string(i);
    lstInfoNodePool.push_back(info);
    node->SetActive(false);
  }
  timeSpawnLevel(idLevel, ChartText());
  isNodePool = true;
}

bool SpawnNode::timeSpawnLevel(int level, std::string_view strData) {
  float sizeball = 0.f;
  float timesong = 0.f;
  const auto& levels = DataManager::listLevels;
  if (level >= 0 && static_cast<std::size_t>(level) < levels.size()) {
    sizeball = levels[level].sizeball;
    timesong = levels[level].timesong;
  } else {
    Log::Error("SpawnNode: level " + std::to_string(level) + " is not in the catalog");
  }

  std::string error;
  bool ok = false;
  // The level check already scanned this very chart (at unit ball size): take its rows.
  if (const std::vector<InfoDataNode>* rows =
          AssetBundler::instance ? AssetBundler::instance->rowsFor(strData) : nullptr) {
    lstDataNode.clear();
    lstDataNode.reserve(rows->size());
    for (const InfoDataNode& r : *rows)
      lstDataNode.emplace_back(r.type, sizeball * r.zpos, r.isTubeLight);
    ok = true;
  } else {
    ok = ReadChart(strData, sizeball, lstDataNode, error);
  }
  if (ok && !(timesong > 0.f)) {
    ok = false;
    error = "catalog gives level " + std::to_string(level) + " no song length";
  }
  if (!ok) {
    // A chart that cannot give a run length must not start a run: nothing is shown, the flag
    // stays clear and the loader takes its error path.
    Log::Error("SpawnNode: level " + std::to_string(level) + ": " + error);
    lstDataNode.clear();
    for (InfoNode* node : lstInfoNodePool) node->gameObject->SetActive(false);
    idNodeShowed = 0;
    iTotalNode = 0;
    if (GamePlayManager::instance) GamePlayManager::instance->numTotalNode = 0;
    timeSong = 0.f;
    onChartError.Emit();
    return false;
  }

  const int n = static_cast<int>(lstDataNode.size());
  const int slots = static_cast<int>(lstInfoNodePool.size());
  for (int k = 0; k < n; ++k) {
    const InfoDataNode& d = lstDataNode[k];
    if (k < numNodePool && k < slots) {
      lstInfoNodePool[k]->gameObject->SetActive(true);
      lstInfoNodePool[k]->SetDataNode(d.zpos, d.type, d.isTubeLight);
    }
    if (d.type == 1) PlaceBackground(d.zpos);
  }
  // Slots beyond a short chart would otherwise keep the previous level's rows on the track.
  for (int j = n; j < slots; ++j) lstInfoNodePool[j]->gameObject->SetActive(false);

  idNodeShowed = numNodePool;
  iTotalNode = n;
  if (GamePlayManager::instance) GamePlayManager::instance->numTotalNode = n;
  timeSong = timesong;
  isLoadDone = true;
  return true;
}

void SpawnNode::PlaceBackground(float z) {
  if (PolygonBG) {
    Vec3& s = PolygonBG->transform.localScale;
    s = Vec3(s.x, s.y, z / 20.f + 0.25f);
  }
  if (SpaceBG) SpaceBG->transform.localPosition = Vec3(0.f, 0.f, z - 200.f + 5.f);
  if (LoopOtherLight) LoopOtherLight->transform.SetLocalZ(z);
  if (LoopOtherQuad) LoopOtherQuad->transform.SetLocalZ(z);
}

void SpawnNode::StartNodeRun() {
  if (lstDataNode.empty() || !(timeSong > 0.f)) {
    Log::Error("SpawnNode: StartNodeRun without a chart; the track does not move");
    return;
  }
  KillRun();
  if (MusicManager::instance) MusicManager::instance->PlayMusic();
  const float endZ = -lstDataNode.back().zpos;
  sqNode = Sequence::Create();
  sqNode.Append(DOLocalMoveZ(transform(), endZ, timeSong).SetEase(Ease::Linear));
  sqNode.OnComplete([] {
    if (PlayerController::instance) PlayerController::instance->CarWin();
  });
  songClock.Reset();
  // The player's timing corrections (none without settings in the scene).
  if (const GameSettings* set = GameSettings::instance)
    runDelay = AudioOffset::RunDelaySeconds(set->Get(settings::AudioOffsetMs),
                                            set->Get(settings::VisualOffsetMs));
  else
    runDelay = 0.0;
}

void SpawnNode::LateUpdate() {
  AudioSource* src = MusicManager::instance ? MusicManager::instance->aSource : nullptr;
  if (!audioLock || !src || src->backend().IsSilent() || !sqNode.IsPlaying() || !src->IsPlaying() ||
      src->clip() != MusicManager::instance->SongPlay) {
    // Paused, crashed, ended or silent: the next readings start a new fit.
    if (songClock.Count() > 0) songClock.Reset();
    return;
  }
  const double rate = src->pitch() > 0.f ? src->pitch() : 1.0;
  if (songClock.Count() == 0) songClock.Reset(rate);
  // One reading a frame, in its last substep: only there has the frame's clock caught up with the
  // moment the song's position is read. The substeps before it follow the fitted line.
  if (Time::lastSubstep()) songClock.Feed(Time::unscaledTime, SongClock::Heard(*src));
  if (songClock.Count() == 0) return;
  // Before the first beat is heard the track waits at its start rather than running ahead.
  // The picture of this frame is shown a little later than the frame's clock says: the track is
  // placed where the song will be by then.
  const double shown = Time::unscaledTime + Time::presentDelay;
  const double target = std::max(0.0, songClock.Estimate(shown) - runDelay * rate);
  // The end stays with the movement's own step, so the finish comes exactly as it always has.
  const double end = sqNode.Duration();
  if (target < end - 1e-3) sqNode.Goto(target);
}

void SpawnNode::StopNodeMove() {
  if (sqNode.IsActive()) sqNode.Pause();
  if (MusicManager::instance) MusicManager::instance->PauseMusic(true);
}

void SpawnNode::SetupContinues() {
  for (InfoNode* node : lstInfoNodePool) node->NodeContinues();
}

void SpawnNode::StartContinues() {
  if (sqNode.IsActive()) sqNode.Play();
  if (MusicManager::instance) MusicManager::instance->PauseMusic(false);
}

void SpawnNode::ContinuesNodeRun() { StartContinues(); }

void SpawnNode::SpawnNext(InfoNode* iNode) {
  const int k = idNodeShowed;
  const int n = iTotalNode;
  if (k >= n || !iNode) return;
  const InfoDataNode& d = lstDataNode[k];
  int code = d.type;
  if (k + 1 == n / 3 || k + 1 == 2 * (n / 3) || k + 1 == n) {
    if (StarLine) {
      StarLine->SetActive(true);
      StarLine->transform.SetLocalZ(d.zpos);
      PhysicsSystem::ResetSweeps(*StarLine);
    }
    if (BoxStar) BoxStar->SetActive(true);
    code = 999;
  }
  if (k == n - 1) {
    if (Finish) {
      Finish->SetActive(true);
      Finish->transform.SetLocalZ(d.zpos + 50.f);
      PhysicsSystem::ResetSweeps(*Finish);
    }
  } else {
    iNode->SetDataNode(d.zpos, code, d.isTubeLight);
  }
  idNodeShowed = k + 1;
}

void SpawnNode::SetReplay() {
  ResetLoopMap();
  KillRun();
  ParkStarLine();
  transform().SetLocalZ(0.f);
  PhysicsSystem::ResetSweeps(*gameObject);
  const int slots = static_cast<int>(lstInfoNodePool.size());
  const int n = static_cast<int>(lstDataNode.size());
  for (int j = 0; j < numNodePool && j < slots && j < n; ++j) {
    const InfoDataNode& d = lstDataNode[j];
    lstInfoNodePool[j]->gameObject->SetActive(true);
    lstInfoNodePool[j]->SetDataNode(d.zpos, d.type, d.isTubeLight);
  }
  idNodeShowed = numNodePool;
}

void SpawnNode::ResetLoopMap() {
  for (LoopMapOther* loop : lstLoopMap)
    if (loop) loop->ResetLoopMap();
}

void SpawnNode::KillRun() {
  // A running movement is killed without its completion call; a paused one (left by a
  // collision) is dropped the same way and never resumes.
  if (sqNode.IsActive()) sqNode.Kill();
  sqNode = {};
}

void SpawnNode::ParkStarLine() {
  if (StarLine) StarLine->SetActive(false);
}
