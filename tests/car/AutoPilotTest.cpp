// The bot: it plays through the pointer a person uses, from the start button to the end of the run.
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "car/CarFixture.h"

using namespace vt;

namespace {

// Rows every `step` chart units.
std::vector<ChartRow> Rows(const std::vector<int>& types, double step = 5.0) {
  std::vector<ChartRow> rows;
  for (std::size_t i = 0; i < types.size(); ++i) rows.push_back({types[i], step * (i + 1), 0});
  return rows;
}

// On a pool node: what each row was when the car passed it.
class PassLog : public Component {
 public:
  int scoring = 0, hit = 0;
  void OnTriggerEnter(Collider& other) override {
    if (!other.gameObject->CompareTag("player")) return;
    const InfoNode* row = gameObject->GetComponent<InfoNode>();
    if (!row || row->isNotNodeMusic) return;
    ++scoring;
    hit += row->isHit;
  }
};

}  // namespace

class Bot : public CarFixture {
 protected:
  void SetUp() override {
    CarFixture::SetUp();
    bot->isOn = true;
    log = pc->gameObject->AddComponent<ContactLog>();
  }

  // Plays the level from the loader's hand-over to the end of the run, as the app would, with
  // the bot's pointer the only input; `eachFrame` runs after every racing frame. Returns false
  // when the run never started.
  bool Play(const std::vector<ChartRow>& rows, float seconds,
            std::function<void()> eachFrame = {}) {
    SetLevel(seconds, 4.f);
    Load(rows);
    PrepareRun();
    bool started = false;
    for (int f = 0; f < Frames(seconds + 6.0) && bot->runsEnded == 0; ++f) {
      Step();
      // What START_GAMEPLAY does at the end of the intro, for as long as the score keeper is a
      // stand-in that does not yet start runs itself.
      if (rig->isPlaying && !started) {
        started = true;
        if (!pc->isStartPlay) {
          pc->CarPlay();
          spawn->StartNodeRun();
        }
      }
      if (started && eachFrame) eachFrame();
    }
    return started;
  }
  bool Play(const std::vector<int>& types, std::function<void()> eachFrame = {}) {
    return Play(Rows(types), 0.5f * static_cast<float>(types.size()), std::move(eachFrame));
  }

  ContactLog* log = nullptr;
};

TEST_F(Bot, ClearsAChartWithObstaclesOnBothSidesAndTakesTheBalls) {
  const std::vector<int> types = {
      13, -21, 15, -22, 11,  -20, 22,  23, -10, 14, -11, 12,  -12, 3,   -20, 21,  -21,
      20, -22, 5,  -10, 13,  -20, 11,  22, -11, 23, 15,  -12, 10,  -21, -22, 12,  -20,
      14, -10, 21, 20,  -21, 13,  -22, 15, -20, 11, 23,  22,  10,  -10, 13,  -12,
  };
  std::vector<PassLog*> passes;
  ASSERT_TRUE(Play(types, [&] {
    if (passes.empty())
      for (InfoNode* node : spawn->lstInfoNodePool)
        passes.push_back(node->gameObject->AddComponent<PassLog>());
  }));
  EXPECT_FALSE(pc->ButtonStart->activeSelf());  // the bot pressed it, through the pointer
  ASSERT_EQ(bot->runsEnded, 1);
  EXPECT_TRUE(bot->last.finished);
  EXPECT_EQ(log->Count("ballfalse"), 0);
  EXPECT_FALSE(pc->isDie);
  // Every scoring row passed was hit (star lines take three rows of their own).
  int scoring = 0, hit = 0;
  for (const PassLog* p : passes) {
    scoring += p->scoring;
    hit += p->hit;
  }
  EXPECT_GE(scoring, 24);
  EXPECT_EQ(hit, scoring);
}

TEST_F(Bot, KeepsItsFingerOnTheScreenAndMovesAtAHumanSpeed) {
  const std::vector<int> types = {11, 15, 11, 15, 11, 15, 11, 15, 11, 15, 11, 15};
  float maxStep = 0.f, last = 0.f;
  bool first = true;
  ASSERT_TRUE(Play(types, [&] {
    if (!first) maxStep = std::max(maxStep, std::abs(CarX() - last));
    first = false;
    last = CarX();
    const Vec2 p = Input::mousePosition();
    EXPECT_GE(p.x, 0.f);
    EXPECT_LE(p.x, static_cast<float>(UiScreen::width()));
  }));
  ASSERT_TRUE(bot->last.ended);
  EXPECT_TRUE(bot->last.finished);
  // Lanes 0 and 4 in turn, 0.5 s apart: the car crosses the tube, but never faster than the bot's
  // finger.
  EXPECT_LE(maxStep, bot->fingerSpeed / 60.f + 1e-3f);
  EXPECT_GE(log->Count("balltrue"), static_cast<int>(types.size()) - 1);
}

TEST_F(Bot, ReportsACrashItCouldNotAvoid) {
  // Three obstacle rows on one line leave no way through.
  ASSERT_TRUE(Play({{13, 5}, {22, 10}, {23, 10}, {-10, 10}, {13, 20}, {13, 40}}, 4.f));
  ASSERT_TRUE(bot->last.ended);
  EXPECT_FALSE(bot->last.finished);
  EXPECT_TRUE(pc->isDie);
  // The finger was lifted.
  Step();
  EXPECT_FALSE(Input::GetMouseButton());
}

TEST_F(Bot, PlaysTheBuiltInDemoLevelToItsEnd) {
  const char* build = std::getenv("VT_BUILD_DIR");
  std::ifstream in(std::string(build ? build : ".") + "/assets/level_0.json");
  if (!in) GTEST_SKIP() << "the demo content is not built (VT_BUILD_CONTENT=OFF)";
  std::stringstream text;
  text << in.rdbuf();
  // Level 0's catalog record: the chart's own facts.
  const std::string chart = text.str();
  auto number = [&](const std::string& key) {
    const std::size_t at = chart.find("\"" + key + "\"");
    return at == std::string::npos ? 0.f : std::stof(chart.substr(chart.find(':', at) + 1));
  };
  const float timesong = number("timesong"), sizeball = number("sizeball");
  ASSERT_GT(timesong, 0.f);
  SetLevel(timesong, sizeball);
  bundler->strData = chart;
  spawn->SpawnLevel();
  ASSERT_TRUE(SpawnNode::isLoadDone);
  PrepareRun();
  std::vector<PassLog*> passes;
  for (InfoNode* node : spawn->lstInfoNodePool)
    passes.push_back(node->gameObject->AddComponent<PassLog>());
  bool started = false;
  for (int f = 0; f < Frames(timesong + 8.0) && bot->runsEnded == 0; ++f) {
    Step();
    if (rig->isPlaying && !started) {
      started = true;
      if (!pc->isStartPlay) {
        pc->CarPlay();
        spawn->StartNodeRun();
      }
    }
  }
  ASSERT_TRUE(bot->last.ended);
  EXPECT_TRUE(bot->last.finished);
  EXPECT_EQ(log->Count("ballfalse"), 0);
  int scoring = 0, hit = 0;
  for (const PassLog* p : passes) {
    scoring += p->scoring;
    hit += p->hit;
  }
  EXPECT_GT(scoring, spawn->iTotalNode / 3);
  EXPECT_GE(hit, scoring * 95 / 100);
}
