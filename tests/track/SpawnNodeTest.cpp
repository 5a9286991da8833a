// The node spawner: chart reading, the pool, star lines and the finish, background pieces,
// the run movement with its pause, continue and replay.
#include <set>

#include "TrackFixture.h"
#include "platform/device/Log.h"

using namespace vt;

namespace {

// Feeds chart texts to the spawner through the fixture and checks the pooled rows, the container
// and the line and finish objects it leaves behind. A chart becomes a list of entries, and the
// first 20 fill the pool in order. From then on `idNodeShowed` is the next entry to give out, and
// entry k goes into slot k % 20. The tests either call SpawnNext by hand in that order or step the
// engine so that the run moves the container towards negative z. `isLoadDone`, the log's echo
// switch and the level catalog are static, so they do not belong to one spawner object.
struct BrokenChart {
  const char* name;
  std::string text;
};

class SpawnNodeTest : public TrackFixture {
 protected:
  // Recycles rows in the order they would meet the wall until every entry is given out.
  void RecycleAll() {
    // The loop ends only because each SpawnNext call moves `idNodeShowed` on by one; the slot is
    // worked out afresh from it, so entry 20 goes to slot 0 and entry 45 to slot 5.
    while (spawn->idNodeShowed < spawn->iTotalNode)
      spawn->SpawnNext(Slot(spawn->idNodeShowed % spawn->numNodePool));
  }
};

}  // namespace

TEST_F(SpawnNodeTest, ChartReadingScalesInSinglePrecisionAndSkipsElementZero) {
  const std::string text =
      "{\"other\": 1, \"ListNote\": ["
      "{\"type\": 5, \"ypos\": 1000, \"typeothermap\": 1},"
      "{\"type\": 13, \"ypos\": 0.1, \"typeothermap\": 1, \"extra\": true},"
      "{\"type\": -20, \"ypos\": 12.7, \"typeothermap\": 2},"
      "{\"type\": 22, \"ypos\": 33.3, \"typeothermap\": 0},"
      "{\"type\": 3, \"ypos\": 40}]}";
  std::vector<InfoDataNode> out;
  std::string error;
  ASSERT_TRUE(SpawnNode::ReadChart(text, 2.7f, out, error)) << error;
  // Five elements give four entries, as the type 5 element at the front is left out. Only a
  // `typeothermap` of exactly 1 lights the tube: 2, 0 and a missing value all read as unlit.
  ASSERT_EQ(out.size(), 4u);
  struct Want {
    int type;
    float y;
    bool light;
  } want[] = {{13, 0.1f, true}, {-20, 12.7f, false}, {22, 33.3f, false}, {3, 40.f, false}};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(out[i].type, want[i].type);
    // Compared without tolerance: a product worked out in double and rounded afterwards could
    // differ in the last bit.
    EXPECT_EQ(out[i].zpos, 2.7f * want[i].y);  // exactly the float product
    EXPECT_EQ(out[i].isTubeLight, want[i].light);
  }
}

TEST_F(SpawnNodeTest, BrokenChartsAreLoggedAndTakeTheErrorPath) {
  // The one-element chart is well-formed, but its only element is element zero, which is skipped,
  // so it ends with no entries just like the empty array.
  const BrokenChart cases[] = {
      {"not JSON", "ListNote: [1, 2"},
      {"empty text", ""},
      {"no ListNote", "{\"Notes\": [{}, {\"type\": 13, \"ypos\": 1}]}"},
      {"ListNote not an array", "{\"ListNote\": {\"type\": 13}}"},
      {"one element", "{\"ListNote\": [{\"type\": 13, \"ypos\": 5, \"typeothermap\": 0}]}"},
      {"empty array", "{\"ListNote\": []}"},
      {"top level array", "[{\"ListNote\": []}]"},
  };
  // The errors are expected here, so they are kept out of the test output; echo is turned on again
  // after the loop.
  Log::SetEcho(false);
  for (const BrokenChart& c : cases) {
    SCOPED_TRACE(c.name);
    Load(EvenRows(30));  // a good level first, so stale rows would show
    ASSERT_TRUE(SpawnNode::isLoadDone);
    // Empties the log, so that a line found below can only come from the SpawnLevel call under
    // test.
    Log::Drain();
    bundler->strData = c.text;
    spawn->SpawnLevel();
    EXPECT_FALSE(SpawnNode::isLoadDone);
    EXPECT_EQ(spawn->iTotalNode, 0);
    EXPECT_TRUE(spawn->lstDataNode.empty());
    // The good level had all 20 rows showing, so the error path has to hide them itself.
    for (int j = 0; j < spawn->numNodePool; ++j) EXPECT_FALSE(Slot(j)->gameObject->activeSelf());
    bool logged = false;
    for (const std::string& line : Log::Drain())
      if (line.find("SpawnNode") != std::string::npos) logged = true;
    EXPECT_TRUE(logged);
    // Nothing can start a run from it, and nothing crashes.
    spawn->StartNodeRun();
    // With no entries there is no last entry to run to, so no movement may be created; replay,
    // recycling and two more frames must then leave the container at 0.
    EXPECT_FALSE(spawn->sqNode.IsActive());
    spawn->SetReplay();
    spawn->SpawnNext(Slot(0));
    Step(2);
    EXPECT_EQ(ContainerZ(), 0.f);
  }
  Log::SetEcho(true);
}

TEST_F(SpawnNodeTest, MissingOrOddValuesInsideEntriesReadAsZero) {
  std::vector<InfoDataNode> out;
  std::string error;
  ASSERT_TRUE(SpawnNode::ReadChart(
      "{\"ListNote\": [0, {\"ypos\": \"far\"}, {\"type\": 2.9, \"ypos\": 4}, 7]}", 1.f, out,
      error));
  // The bare 0 in front is the skipped element. The other three each yield an entry, even the bare
  // 7, so one odd element does not shift those after it. A type of 2.9 is cut to 2, not rounded to
  // 3.
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].type, 0);
  EXPECT_EQ(out[0].zpos, 0.f);
  EXPECT_EQ(out[1].type, 2);
  EXPECT_EQ(out[1].zpos, 4.f);
  EXPECT_FALSE(out[2].isTubeLight);
}

TEST_F(SpawnNodeTest, FirstLevelBuildsThePoolOnceAndFillsItInOrder) {
  SetLevel(42.f, 1.5f);
  Load(EvenRows(30));
  ASSERT_TRUE(SpawnNode::isLoadDone);
  ASSERT_TRUE(spawn->isNodePool);
  ASSERT_EQ(spawn->lstInfoNodePool.size(), 20u);
  for (int j = 0; j < 20; ++j) {
    SCOPED_TRACE(j);
    GameObject* o = Slot(j)->gameObject;
    EXPECT_EQ(o->name, std::to_string(j));
    EXPECT_EQ(o->parent(), spawn->gameObject);
    EXPECT_EQ(o->transform.localScale, Vec3(1.f));
    EXPECT_TRUE(o->activeSelf());
    // With a step of 10, entry j has ypos 10 * (j + 1), so at sizeball 1.5 slot 0 stands at 15 and
    // slot 19 at 300.
    EXPECT_EQ(o->transform.localPosition.z, 1.5f * static_cast<float>(10.0 * (j + 1)));
    EXPECT_EQ(Slot(j)->typeNode, 13);
  }
  EXPECT_EQ(spawn->idNodeShowed, 20);
  EXPECT_EQ(spawn->iTotalNode, 30);
  EXPECT_EQ(spawn->timeSong, 42.f);

  // A second level reuses the same 20 objects.
  const std::size_t objects = engine.objectCount();
  // A copy of the pointers: comparing it after the second load shows that the very same rows are
  // reused in the same order, which the object count alone would not prove.
  std::vector<InfoNode*> pool = spawn->lstInfoNodePool;
  Load(EvenRows(25, 4.0, 11));
  EXPECT_EQ(engine.objectCount(), objects);
  EXPECT_EQ(spawn->lstInfoNodePool, pool);
  EXPECT_EQ(Slot(3)->typeNode, 11);
  // Step 4 gives entry 3 a ypos of 4 * 4 = 16, so this row stands at 24.
  EXPECT_EQ(Slot(3)->transform().localPosition.z, 1.5f * 16.f);
  EXPECT_EQ(spawn->iTotalNode, 25);
}

TEST_F(SpawnNodeTest, ShortChartFillsOnlyItsSlotsAndHidesThePreviousLevelsRows) {
  Load(EvenRows(30));
  Load(EvenRows(5));
  EXPECT_TRUE(SpawnNode::isLoadDone);
  for (int j = 0; j < 20; ++j) EXPECT_EQ(Slot(j)->gameObject->activeSelf(), j < 5) << j;
  // The counter goes to the pool size even with 5 entries. Being past `iTotalNode`, it makes the
  // SpawnNext call below find nothing to give out.
  EXPECT_EQ(spawn->idNodeShowed, 20);
  // Nothing more to give out: a row at the wall keeps its row, no star line, no finish.
  const float z = Slot(0)->transform().localPosition.z;
  spawn->SpawnNext(Slot(0));
  EXPECT_EQ(Slot(0)->transform().localPosition.z, z);
  EXPECT_FALSE(spawn->Finish->activeSelf());
  EXPECT_FALSE(spawn->BoxStar->activeInHierarchy());
  spawn->SetReplay();
  for (int j = 0; j < 20; ++j) EXPECT_EQ(Slot(j)->gameObject->activeSelf(), j < 5) << j;
}

TEST_F(SpawnNodeTest, StarLinesAndFinishStandWhereTheEntryCountPutsThem) {
  // The star rows fit n / 3 in whole numbers, times 1 or 2, less 1. For 62, 62 / 3 = 20 gives
  // entries 19 and 39, and 19 is already placed when the pool is filled. For 21 they would be 6
  // and 13, both in the first 20, so only the line at the last entry is left.
  struct Case {
    int n;
    std::set<int> starRows;  // entries given out as star-line rows
  } cases[] = {
      {100, {32, 65}},  // the third stands at entry 99, which is never a row
      {40, {25}},       // entry 12 is inside the first 20: no line there
      {63, {20, 41}},   // the fewest entries for three lines
      {62, {39}},       // entry 19 is inside the first 20
      {21, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    Load(EvenRows(c.n));
    EXPECT_FALSE(spawn->Finish->activeSelf());
    EXPECT_FALSE(spawn->StarLine->activeSelf());
    // The last entry's node keeps the row it had.
    InfoNode* lastNode = Slot((c.n - 1) % 20);
    std::vector<float> lineZ;
    std::set<int> rows;
    float keptZ = 0.f;
    int keptType = 0;
    while (spawn->idNodeShowed < spawn->iTotalNode) {
      const int k = spawn->idNodeShowed;
      InfoNode* node = Slot(k % 20);
      if (k == c.n - 1) {
        // Taken right before the final SpawnNext, the call that must place the line and the finish
        // without touching this row.
        keptZ = node->transform().localPosition.z;
        keptType = node->typeNode;
      }
      spawn->SpawnNext(node);
      if (k < c.n - 1) {
        EXPECT_EQ(node->transform().localPosition.z, spawn->lstDataNode[k].zpos);
        if (node->typeNode == 999) rows.insert(k);
      }
      const float z = spawn->StarLine->transform.localPosition.z;
      // One StarLine object is moved from place to place and stays active in between, so a new
      // line shows only as a changed z.
      if (spawn->StarLine->activeSelf() && (lineZ.empty() || lineZ.back() != z)) lineZ.push_back(z);
    }
    EXPECT_EQ(rows, c.starRows);
    EXPECT_EQ(lastNode->transform().localPosition.z, keptZ);
    EXPECT_EQ(lastNode->typeNode, keptType);
    ASSERT_FALSE(lineZ.empty());
    // One more than the star rows, because the line at the last entry has no row of its own.
    EXPECT_EQ(lineZ.size(), c.starRows.size() + 1);
    const float lastZ = spawn->lstDataNode.back().zpos;
    EXPECT_EQ(lineZ.back(), lastZ);
    EXPECT_TRUE(spawn->BoxStar->activeInHierarchy());
    EXPECT_TRUE(spawn->Finish->activeSelf());
    EXPECT_EQ(spawn->Finish->transform.localPosition.z, lastZ + 50.f);
    EXPECT_EQ(spawn->idNodeShowed, c.n);
    // Past the end nothing changes.
    const float z = Slot(0)->transform().localPosition.z;
    spawn->SpawnNext(Slot(0));
    EXPECT_EQ(Slot(0)->transform().localPosition.z, z);
    EXPECT_EQ(spawn->idNodeShowed, c.n);
  }
}

TEST_F(SpawnNodeTest, StarLineRowKeepsItsEntrysTubeLight) {
  std::vector<ChartRow> rows = EvenRows(100);
  rows[32].typeothermap = 1;
  rows[65].type = -20;
  Load(rows);
  // Stops as soon as entry 65 is out, while slot 5 still holds it; entry 85 would overwrite it.
  while (spawn->idNodeShowed <= 65) {
    const int k = spawn->idNodeShowed;
    spawn->SpawnNext(Slot(k % 20));
    if (k == 32) {
      EXPECT_EQ(Slot(k % 20)->typeNode, 999);
      // Only the type is replaced by 999; the light still comes from the entry's own
      // `typeothermap`.
      EXPECT_TRUE(Slot(k % 20)->isTubeLight);
      EXPECT_TRUE(Slot(k % 20)->isNotNodeMusic);
    }
  }
  // An obstacle entry given out as a star line shows nothing.
  InfoNode* node = Slot(65 % 20);
  EXPECT_EQ(node->typeNode, 999);
  EXPECT_FALSE(node->lstNodeFalse[0]->activeSelf());
  EXPECT_FALSE(node->lstNodeFalse[1]->activeSelf());
}

TEST_F(SpawnNodeTest, LastTypeOneEntryPlacesTheBackground) {
  // The uneven x and y values are there to show that placing the background changes z alone on
  // these three objects.
  spawn->PolygonBG->transform.localScale = Vec3(2.f, 3.f, 1.f);
  spawn->LoopOtherLight->transform.localPosition = Vec3(0.5f, 1.5f, 0.f);
  spawn->LoopOtherQuad->transform.localPosition = Vec3(-1.f, 2.f, 7.f);
  std::vector<ChartRow> rows = EvenRows(40);
  rows[4] = {1, 100, 0};
  rows[30] = {1, 300, 0};  // beyond the first 20: the reading still places it
  Load(rows);
  // The z values belong to the entry at 300. Had the one at 100 won, the two loop objects would
  // stand at 100.
  EXPECT_EQ(spawn->PolygonBG->transform.localScale, Vec3(2.f, 3.f, 15.25f));
  EXPECT_EQ(spawn->SpaceBG->transform.localPosition, Vec3(0.f, 0.f, 105.f));
  EXPECT_EQ(spawn->LoopOtherLight->transform.localPosition, Vec3(0.5f, 1.5f, 300.f));
  EXPECT_EQ(spawn->LoopOtherQuad->transform.localPosition, Vec3(-1.f, 2.f, 300.f));
}

TEST_F(SpawnNodeTest, ReplayPutsTheFirstEntriesBackWithoutReadingAgain) {
  std::vector<ChartRow> rows = EvenRows(50);
  // A sweeping ball and a lit obstacle row make the first 20 entries differ, so a slot refilled
  // from the wrong entry is noticed.
  rows[2].type = 10;
  rows[7] = {-21, rows[7].ypos, 1};
  Load(rows);
  spawn->StartNodeRun();
  Step(90);
  // Gives out every entry, so that each slot holds a later row and the star line is showing before
  // the replay.
  RecycleAll();
  // If the replay read the chart again, this text would take the error path and the 50 entries
  // would be lost.
  bundler->strData = "not a chart any more";
  spawn->SetReplay();
  EXPECT_EQ(ContainerZ(), 0.f);
  EXPECT_EQ(spawn->idNodeShowed, 20);
  EXPECT_EQ(spawn->iTotalNode, 50);
  for (int j = 0; j < 20; ++j) {
    SCOPED_TRACE(j);
    EXPECT_TRUE(Slot(j)->gameObject->activeSelf());
    EXPECT_EQ(Slot(j)->typeNode, spawn->lstDataNode[j].type);
    EXPECT_EQ(Slot(j)->transform().localPosition.z, spawn->lstDataNode[j].zpos);
    EXPECT_EQ(Slot(j)->isTubeLight, j == 7);
    EXPECT_FALSE(Slot(j)->isHit);
  }
  // The old run never moves the track again, and the star line left ahead is out of play.
  EXPECT_FALSE(spawn->sqNode.IsActive());
  EXPECT_FALSE(spawn->StarLine->activeSelf());
  Step(60);
  EXPECT_EQ(ContainerZ(), 0.f);
}

TEST_F(SpawnNodeTest, RunMovesTheContainerLinearlyOverTheSongLength) {
  // The two frame lengths cover the same time in 150 or 25 frames, so the position must follow
  // elapsed time, not the number of frames.
  for (double dt : {1.0 / 60.0, 0.1}) {
    for (float sizeball : {1.f, 3.f}) {
      SCOPED_TRACE(testing::Message() << "dt " << dt << " sizeball " << sizeball);
      SetLevel(10.f, sizeball);
      Load(EvenRows(40, 2.5));  // last ypos 100
      spawn->StartNodeRun();
      const float lastZ = spawn->lstDataNode.back().zpos;
      // A row with ypos y reaches the car's plane after timesong * y / 100 seconds.
      const int frames = static_cast<int>(std::lround(2.5 / dt));
      Step(frames, dt);
      const double t = frames * dt;
      EXPECT_NEAR(ContainerZ(), -lastZ * t / 10.0, 1e-3 * lastZ);
      // Entry 9 has ypos 2.5 * 10 = 25 and the song lasts 10 s, so it is due at 10 * 25 / 100 =
      // 2.5 s, whatever sizeball is.
      const float row9World = Slot(9)->transform().position().z;  // ypos 25 reaches at 2.5 s
      EXPECT_NEAR(row9World, 0.f, 1e-3f * lastZ);
      // The extra frame makes up for rounding in the summed frame times, which could otherwise
      // leave the run just short of its end.
      Step(static_cast<int>(std::lround(7.5 / dt)) + 1, dt);
      EXPECT_EQ(ContainerZ(), -lastZ);  // ends exactly on the last entry
      EXPECT_FALSE(spawn->sqNode.IsActive());
      EXPECT_TRUE(spawn->sqNode.IsComplete());
    }
  }
}

TEST_F(SpawnNodeTest, PausedMovementNeverResumesAfterANewSetUp) {
  for (bool replay : {false, true}) {
    SCOPED_TRACE(replay ? "SetReplay" : "SpawnLevel");
    Load(EvenRows(40, 2.5));
    spawn->StartNodeRun();
    Step(60);
    spawn->StopNodeMove();
    const float stopped = ContainerZ();
    EXPECT_LT(stopped, 0.f);
    Step(30);
    EXPECT_EQ(ContainerZ(), stopped);
    // Keeps hold of the paused movement itself, so that its end can be checked even after the
    // set-up has changed `sqNode`.
    Tween old = spawn->sqNode;
    if (replay)
      spawn->SetReplay();
    else
      spawn->SpawnLevel();
    EXPECT_EQ(ContainerZ(), 0.f);
    EXPECT_FALSE(old.IsActive());
    spawn->StartContinues();  // a stray resume finds nothing to resume
    Step(30);
    EXPECT_EQ(ContainerZ(), 0.f);
    spawn->StartNodeRun();
    Step(30);
    const float lastZ = spawn->lstDataNode.back().zpos;
    // Half a second of a 10 s run is a twentieth of the track, counted from 0 and not from where
    // the old run stopped.
    EXPECT_NEAR(ContainerZ(), -lastZ * 0.5f / 10.f, 1e-3f * lastZ);
  }
}

TEST_F(SpawnNodeTest, ContinueResumesWhereTheCollisionPausedIt) {
  Load(EvenRows(40, 2.5));
  spawn->StartNodeRun();
  Step(60);
  spawn->StopNodeMove();
  const float stopped = ContainerZ();
  // Two seconds of pause, which must not count: the movement goes on from `stopped` and does not
  // jump to where the song would be.
  Step(120);
  spawn->SetupContinues();
  spawn->StartContinues();
  Step(30);
  const float lastZ = spawn->lstDataNode.back().zpos;
  EXPECT_NEAR(ContainerZ(), stopped - lastZ * 0.5f / 10.f, 1e-3f * lastZ);
  spawn->StopNodeMove();
  // This second resume is done without SetupContinues. Together the two half-second stretches make
  // one tenth of the track beyond `stopped`.
  spawn->ContinuesNodeRun();
  Step(30);
  EXPECT_NEAR(ContainerZ(), stopped - lastZ * 1.f / 10.f, 1e-3f * lastZ);
}

TEST_F(SpawnNodeTest, ContinueClearsOnlyRowsCloserThan30) {
  // Type 22 shows two balls and one obstacle, so clearing has something of both kinds to hide.
  Load(EvenRows(40, 1.0, 22));
  // Container moved so that slot 0 stands at world z 29.9 and slot 1 at 30.
  Slot(0)->SetDataNode(129.9f, 22, false);
  // World z is the row's own z plus the container's: 130 - 100 = 30 is kept and 129.9 - 100 = 29.9
  // is cleared, so the limit itself is not included.
  Slot(1)->SetDataNode(130.f, 22, false);
  // Ends up at world z -40, which shows that the limit works one way only: rows already behind are
  // cleared as well.
  Slot(2)->SetDataNode(60.f, 0, false);
  // SetDataNode resets `isHit`, so finding it still set later proves that this row was not
  // rebuilt.
  Slot(1)->isHit = true;
  spawn->transform().SetLocalZ(-100.f);
  spawn->SetupContinues();
  InfoNode* near = Slot(0);
  EXPECT_TRUE(near->isNotNodeMusic);
  for (GameObject* b : near->lstNodeTrue) EXPECT_FALSE(b->activeSelf());
  for (GameObject* o : near->lstNodeFalse) EXPECT_FALSE(o->activeSelf());
  EXPECT_FALSE(near->NodeConvert->activeSelf());
  InfoNode* far = Slot(1);
  EXPECT_FALSE(far->isNotNodeMusic);
  EXPECT_TRUE(far->isHit);
  EXPECT_TRUE(far->lstNodeTrue[0]->activeSelf());
  EXPECT_TRUE(far->lstNodeTrue[1]->activeSelf());
  EXPECT_TRUE(far->lstNodeFalse[0]->activeSelf());
  // A glass pane close by goes too.
  EXPECT_FALSE(Slot(2)->NodeConvert->activeSelf());
}

TEST_F(SpawnNodeTest, LevelAndSizesComeFromTheCatalogRecordOfTheLevelPlayed) {
  InfoDataLevel a, b;
  a.timesong = 10.f;
  a.sizeball = 1.f;
  b.timesong = 20.f;
  b.sizeball = 4.f;
  DataManager::listLevels = {a, b};
  // Index 1 picks the second record: the first entry's ypos of 10 times sizeball 4 gives 40, where
  // the first record would give 10.
  EXPECT_TRUE(spawn->timeSpawnLevel(1, ChartText(EvenRows(25))));
  EXPECT_EQ(spawn->timeSong, 20.f);
  EXPECT_EQ(spawn->lstDataNode[0].zpos, 40.f);
  Log::SetEcho(false);
  // Two records make 1 the last valid index, so 2 is refused although the chart text itself is
  // good.
  EXPECT_FALSE(spawn->timeSpawnLevel(2, ChartText(EvenRows(25))));  // not in the catalog
  Log::SetEcho(true);
}
