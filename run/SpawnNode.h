// SpawnNode: turns a song's note chart into the rows of the track and carries the track past the
// car. It reads the chart into InfoDataNode entries, keeps a fixed pool of 20 node objects that
// are re-filled in place as they pass behind the car, places the star line, the finish and the
// background pieces, and runs the one linear movement of the track container whose end wins the
// run. Its own object is the track container: every row, the star line, the finish and the
// background pieces are children of it, and the container's local z runs from 0 to minus the last
// entry's z. Needs: engine, tween, chart format, log; AssetBundler (chart text), DataManager
// (catalog), GamePlayManager, MusicManager, PlayerController, LoopMapOther.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "audio/SongClock.h"
#include "content/InfoDataNode.h"
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Event.h"
#include "platform/tween/Tweens.h"

class InfoNode;
class LoopMapOther;

class SpawnNode : public vt::Manager<SpawnNode> {
 public:
  // Cleared while a level is being set up, set once its chart has been read; the play loader
  // polls it. A broken chart leaves it clear (and tells the loader through onChartError).
  static inline bool isLoadDone = false;
  // The chart could not give a run: the loader takes its error path.
  vt::Event<> onChartError;

  // Scene references; the code only moves, scales, shows and hides them.
  vt::Template NodePrefabs;             // builds one node object carrying an InfoNode
  vt::GameObject* Finish = nullptr;     // shown 50 units beyond the last entry
  vt::GameObject* StarLine = nullptr;   // the star line; carries BoxStar and the "notstar" marker
  vt::GameObject* BoxStar = nullptr;    // the star box, shown whenever a star line is placed
  vt::GameObject* PolygonBG = nullptr;  // stretched up to the last type-1 entry
  vt::GameObject* SpaceBG = nullptr;    // ends just past the last type-1 entry
  vt::GameObject* LoopOtherLight = nullptr;  // stand at the last type-1 entry
  vt::GameObject* LoopOtherQuad = nullptr;
  std::vector<LoopMapOther*> lstLoopMap;  // looping scenery segments, reset with each level

  // The pool: slot j is the node object named j.
  std::vector<InfoNode*> lstInfoNodePool;
  const int numNodePool = 20;
  bool isNodePool = false;

  int idLevel = 0;                        // level being played (catalog position)
  std::vector<InfoDataNode> lstDataNode;  // the current chart's entries, in chart order
  int iTotalNode = 0;                     // number of entries (n)
  int idNodeShowed = 0;                   // index of the next entry to give out
  float timeSong = 0.f;                   // seconds the run movement takes
  vt::Sequence sqNode;                    // the run movement; empty until the first run

  // Operations other parts call.
  void SpawnLevel();
  void StartNodeRun();
  void StopNodeMove();
  void SetupContinues();
  void StartContinues();
  void ContinuesNodeRun();
  void SpawnNext(InfoNode* iNode);
  void SetReplay();
  void ResetLoopMap();

  // While the run moves and its song plays on a real output, the movement follows the song as
  // the player hears it (the smoothed song clock, less the player's audio and visual offsets)
  // instead of the frame clock, so the two cannot drift apart. Silent output: nothing changes.
  void LateUpdate() override;
  SongClock songClock;
  static inline bool audioLock = true;  // off: the frame clock alone moves the run
  double runDelay = 0.0;  // seconds the rows are held back against the mixed song; set per run

  // Steps of the set-up, public for tests and benchmarks. Both run to their end inside the call
  // (they were timed routines once, but never waited; as plain calls they also work while the
  // gameplay group is still hidden).
  void SpawnPool();
  // Reads the chart text; false (and a log line) when it cannot give a run: not JSON, no
  // "ListNote" array, or nothing after element 0.
  bool timeSpawnLevel(int idLevel, std::string_view strData);

  // The chart reading on its own: entries from a chart text (platform/format's Chart, the quick
  // scan with the general JSON reader behind it) scaled by sizeball. False with a reason in
  // `error` when the text cannot give a run. Used by timeSpawnLevel.
  static bool ReadChart(std::string_view strData, float sizeball, std::vector<InfoDataNode>& out,
                        std::string& error);

 private:
  // The current level's chart text (empty without an AssetBundler).
  static std::string_view ChartText();
  void KillRun();
  void PlaceBackground(float z);
  // Star lines left from an earlier run or level would hand out stars at the wrong place, so
  // the line is parked out of play until SpawnNext places it again.
  void ParkStarLine();
};
