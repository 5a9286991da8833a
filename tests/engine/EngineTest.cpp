// Object lifecycle, activation, deferred destruction, frame order and manager instances.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Engine.h"

using namespace vt;

namespace {

// Steps an Engine by hand and checks what its objects and components do in a frame and in which
// order. Probe appends its callbacks as "id:name" to the vector gLog points at, which the fixture
// sets to its own log for the length of a test. Tests clear that log between actions to see what
// one action or one Step caused. Frame time comes from Step's argument, so results do not depend
// on the clock.
std::vector<std::string>* gLog = nullptr;

struct Probe : Component {
  std::string id;
  explicit Probe(std::string i) : id(std::move(i)) {}
  void Log(const char* what) {
    if (gLog) gLog->push_back(id + ":" + what);
  }
  void Awake() override { Log("Awake"); }
  void OnEnable() override { Log("OnEnable"); }
  void Start() override { Log("Start"); }
  void Update() override { Log("Update"); }
  void LateUpdate() override { Log("LateUpdate"); }
  void OnDisable() override { Log("OnDisable"); }
  void OnDestroy() override { Log("OnDestroy"); }
};

struct Boss : Manager<Boss> {};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { gLog = &log; }
  // Runs before the fixture's members are destroyed, so callbacks made while the engine goes away
  // find a null gLog and write nothing.
  void TearDown() override { gLog = nullptr; }
  std::vector<std::string> log;
  Engine engine;
};

}  // namespace

// On an active object, Awake and OnEnable run inside AddComponent itself. Start waits for the next
// Step, comes before the first Update and is not repeated.
TEST_F(EngineTest, LifecycleOrderAcrossFrames) {
  GameObject* a = engine.CreateObject("a");
  a->AddComponent<Probe>("a");
  EXPECT_EQ(log, (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
  log.clear();
  engine.Step(Engine::kHeadlessStep);
  EXPECT_EQ(log, (std::vector<std::string>{"a:Start", "a:Update", "a:LateUpdate"}));
  log.clear();
  engine.Step(Engine::kHeadlessStep);
  EXPECT_EQ(log, (std::vector<std::string>{"a:Update", "a:LateUpdate"}));
}

TEST_F(EngineTest, InactiveObjectsWaitForActivationAndParentsGate) {
  GameObject* parent = engine.CreateObject("p");
  GameObject* child = engine.CreateObject("c", parent);
  // Switched off before the component is added, so the child is active by its own flag but not in
  // the hierarchy.
  parent->SetActive(false);
  child->AddComponent<Probe>("c");
  EXPECT_TRUE(log.empty());  // Awake waits for the first activation
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  engine.Step(Engine::kHeadlessStep);
  EXPECT_TRUE(log.empty());
  parent->SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"c:Awake", "c:OnEnable"}));
  log.clear();
  parent->SetActive(false);
  EXPECT_EQ(log, (std::vector<std::string>{"c:OnDisable"}));
  log.clear();
  child->SetActive(false);  // already inactive in the hierarchy: no second OnDisable
  // The child's own flag is now off, so waking the parent must not bring an OnEnable.
  parent->SetActive(true);
  EXPECT_TRUE(log.empty());
}

TEST_F(EngineTest, DestroyIsDeferredToTheEndOfTheFrameAndTakesTheSubtree) {
  GameObject* a = engine.CreateObject("a");
  GameObject* b = engine.CreateObject("b", a);
  b->AddComponent<Probe>("b");
  log.clear();
  Destroy(a);
  EXPECT_EQ(engine.FindByPath("a/b"), b);  // still there until the frame ends
  engine.Step(Engine::kHeadlessStep);
  EXPECT_EQ(engine.FindByPath("a"), nullptr);
  EXPECT_EQ(engine.objectCount(), 0u);
  // Start/Update/LateUpdate still ran in the frame, then OnDisable and OnDestroy.
  EXPECT_EQ(log.back(), "b:OnDestroy");
  // Only the last two entries are checked: OnDisable has to precede OnDestroy.
  EXPECT_EQ(log[log.size() - 2], "b:OnDisable");
}

TEST_F(EngineTest, ManagerInstanceIsFirstCreatedAndClearedOnDestroy) {
  {
    GameObject* a = engine.CreateObject("a");
    Boss* first = a->AddComponent<Boss>();
    GameObject* b = engine.CreateObject("b");
    b->AddComponent<Boss>();
    EXPECT_EQ(Boss::instance, first);
    engine.DestroyImmediate(a);
    // The second Boss is still alive on b but does not take the first one's place; instance stays
    // null until another Boss is created.
    EXPECT_EQ(Boss::instance, nullptr);
  }
  // A fresh engine (a fresh scene) registers anew.
  Engine other;
  Boss* again = other.CreateObject("c")->AddComponent<Boss>();
  EXPECT_EQ(Boss::instance, again);
}

TEST_F(EngineTest, TimeScaleAndCapAndFrameCount) {
  Time::timeScale = 0.5f;
  engine.Step(1.0 / 60.0);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime, 1.f / 60.f);
  // deltaTime is the unscaled step times timeScale: 1/60 x 0.5 = 0.5/60.
  EXPECT_FLOAT_EQ(Time::deltaTime, 0.5f / 60.f);
  engine.Step(2.0);  // a hitch is capped at a third of a second
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime, 1.f / 3.f);
  // frameCount is static, yet must be exactly 2 after this test's two steps, so a new engine has
  // to start it from zero.
  EXPECT_EQ(Time::frameCount, 2);
}

TEST_F(EngineTest, PostedActionsRunOnTheMainLoopInOrder) {
  std::vector<int> seen;
  std::thread t([&] {
    for (int i = 0; i < 100; ++i) engine.Post([&seen, i] { seen.push_back(i); });
  });
  // Once the thread has ended all 100 actions are queued, and an empty seen shows that Post ran
  // none of them on the calling thread. The next Step runs them all.
  t.join();
  EXPECT_TRUE(seen.empty());
  engine.Step(Engine::kHeadlessStep);
  ASSERT_EQ(seen.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);
}

TEST_F(EngineTest, TransformsDeriveWorldValuesAndReparentKeepsPlacement) {
  GameObject* p = engine.CreateObject("p");
  p->transform.localPosition = Vec3(10, 0, 0);
  p->transform.SetLocalEulerAngles(Vec3(0, 90, 0));
  p->transform.localScale = Vec3(2);
  GameObject* c = engine.CreateObject("c", p);
  c->transform.localPosition = Vec3(0, 0, 1);
  Vec3 w = c->transform.position();
  // The local offset (0,0,1) is scaled by 2 to (0,0,2), turned 90 degrees about y to (2,0,0), then
  // moved by the parent's 10: x = 12, z = 0.
  EXPECT_NEAR(w.x, 12.f, 1e-4);
  EXPECT_NEAR(w.z, 0.f, 1e-4);
  // Passing true keeps the world placement, so the parent's 90 degree turn must now appear in the
  // child's own local angles.
  c->transform.SetParent(nullptr, true);
  EXPECT_NEAR(c->transform.position().x, 12.f, 1e-4);
  Vec3 e = c->transform.localEulerAngles();
  EXPECT_NEAR(e.y, 90.f, 1e-3);
}

TEST_F(EngineTest, EulerRoundTripTable) {
  const Vec3 cases[] = {{0, 0, 0},   {30, 0, 0},   {0, 45, 0},
                        {0, 0, 170}, {10, 20, 30}, {350, 270, 5}};
  for (Vec3 e : cases) {
    Vec3 back = QuatToEuler(EulerToQuat(e));
    Quat a = EulerToQuat(e), b = EulerToQuat(back);
    // Different Euler triples can describe one rotation, so the rotations are compared, not the
    // angles. q and -q are the same rotation too, hence the absolute value of the dot product.
    EXPECT_NEAR(std::fabs(glm::dot(a, b)), 1.f, 1e-5) << e.x << "," << e.y << "," << e.z;
  }
}

TEST_F(EngineTest, SceneSwitchHappensAtTheEndOfTheFrame) {
  engine.RegisterScene("GamePlay", [](Engine& e) { e.CreateObject("root"); });
  engine.CreateObject("launcher");
  // Only requests the switch: the old scene's objects stay reachable until the Step ends.
  engine.LoadScene("GamePlay");
  EXPECT_NE(engine.FindByPath("launcher"), nullptr);
  engine.Step(Engine::kHeadlessStep);
  EXPECT_EQ(engine.FindByPath("launcher"), nullptr);
  EXPECT_NE(engine.FindByPath("root"), nullptr);
  EXPECT_EQ(engine.activeScene(), "GamePlay");
}

TEST_F(EngineTest, ReparentingUnderAnInactiveParentAndBackFollowsActivity) {
  GameObject* off = engine.CreateObject("off");
  off->SetActive(false);
  GameObject* c = engine.CreateObject("c");
  c->AddComponent<Probe>("c");
  engine.Step(Engine::kHeadlessStep);
  log.clear();
  // Moving under an inactive parent counts as deactivation, with OnDisable called inside
  // SetParent.
  c->transform.SetParent(&off->transform);
  EXPECT_FALSE(c->activeInHierarchy());
  EXPECT_EQ(log, (std::vector<std::string>{"c:OnDisable"}));
  log.clear();
  engine.Step(Engine::kHeadlessStep);
  EXPECT_TRUE(log.empty());  // no Update while under the inactive parent
  c->transform.SetParent(nullptr);
  EXPECT_TRUE(c->activeInHierarchy());
  engine.Step(Engine::kHeadlessStep);
  // OnEnable comes from the SetParent call, the rest from the Step. Awake and Start are absent
  // because they already ran.
  EXPECT_EQ(log, (std::vector<std::string>{"c:OnEnable", "c:Update", "c:LateUpdate"}));
}

namespace {
// Update overridden as a private member: the engine must still call it through the base.
class Hidden : public Component {
 public:
  int updates = 0;

 private:
  // C++ checks access on the type a call is made through, so a call through Component reaches this
  // private override.
  void Update() override { ++updates; }
};
}  // namespace

TEST_F(EngineTest, APrivateUpdateOverrideStillRuns) {
  Hidden* h = engine.CreateObject("h")->AddComponent<Hidden>();
  engine.Step(Engine::kHeadlessStep);
  engine.Step(Engine::kHeadlessStep);
  EXPECT_EQ(h->updates, 2);
}
