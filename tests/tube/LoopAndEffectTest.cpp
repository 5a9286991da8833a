// Looping scenery segments (alone and as the scene lays them out) and the effect group.
#include <algorithm>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "run/LoopMapOther.h"
#include "tube/TubeFixture.h"

using namespace vt;

namespace {

// Runs two kinds of component on the headless engine: scenery segments that jump ahead by zPosPlus
// when a trigger tagged camera meets them, and a particle group that passes play, stop, clear and
// colour calls on to the systems it has collected. A segment is tried alone with hand-placed
// triggers, then in the scene's own layout under a moving track. Both components take their
// starting state when they are added, so positions, children and active flags have to be set
// before AddComponent.
class Loop : public ::testing::Test {
 protected:
  void SetUp() override { Time::Reset(); }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Step(Engine::kHeadlessStep);
  }
  GameObject* Trigger(const char* name, const char* tag, Vec3 at) {
    GameObject* o = engine.CreateObject(name);
    o->tag = tag;
    o->transform.localPosition = at;
    o->AddComponent<BoxCollider>(Vec3(1.f));
    return o;
  }
  Engine engine;
};

TEST_F(Loop, ASegmentMetByTheCameraJumpsAheadOnTheCentreLineAndAResetPutsItBack) {
  GameObject* seg = engine.CreateObject("Segment");
  seg->transform.localPosition = Vec3(1.5f, 2.f, 40.f);
  seg->AddComponent<BoxCollider>(Vec3(4.f));
  auto* loop = seg->AddComponent<LoopMapOther>();
  loop->zPosPlus = 120.f;
  // The reset position is taken when the component is added, which is why the segment was placed
  // first.
  EXPECT_EQ(loop->oldPos, Vec3(1.5f, 2.f, 40.f));

  // Anything but the camera passes through without effect.
  GameObject* car = Trigger("Car", "player", Vec3(20.f, 2.f, 40.f));
  // Both triggers start about 20 units to either side of a segment 4 units wide, so the first step
  // sees no contact and each later move begins one.
  GameObject* cam = Trigger("Camera", "camera", Vec3(-20.f, 2.f, 40.f));
  Step();
  car->transform.localPosition = Vec3(1.5f, 2.f, 40.f);
  Step();
  EXPECT_EQ(seg->transform.localPosition, Vec3(1.5f, 2.f, 40.f));

  cam->transform.localPosition = Vec3(1.5f, 2.f, 40.f);
  Step();
  // The jump adds 120 to z (40 becomes 160), keeps y and drops the sideways 1.5 to 0.
  EXPECT_EQ(seg->transform.localPosition, Vec3(0.f, 2.f, 160.f));

  loop->ResetLoopMap();
  EXPECT_EQ(seg->transform.localPosition, Vec3(1.5f, 2.f, 40.f));
}

// The scene's segments as the track carries them past a camera that stays put: each jumps only
// once it is wholly behind the camera, and together they always reach far down the tube.
TEST_F(TubeFixture, TheScenerySegmentsFormAnEndlessCorridorPastTheCamera) {
  ASSERT_NE(ctx.trackContainer, nullptr);
  std::vector<LoopMapOther*> loops;
  ctx.trackContainer->GetComponentsInChildren<LoopMapOther>(loops);
  ASSERT_GE(loops.size(), 3u);
  GameObject* camTrigger = engine.CreateObject("CameraTrigger", camObj);
  camTrigger->tag = "camera";
  camTrigger->AddComponent<BoxCollider>(Vec3(1.f));
  camObj->transform.localPosition = Vec3(0.f, 3.f, -4.f);

  // One jump spans the whole row, so its share per segment is a segment's length: a jump of 120
  // shared by 3 segments would make each 40 long.
  const float length = loops[0]->zPosPlus / static_cast<float>(loops.size());
  Transform& track = ctx.trackContainer->transform;
  int jumps = 0;
  std::vector<float> last;
  // Local z changes only on a jump, while world z also moves with the track, so jumps are detected
  // by comparing local values.
  for (LoopMapOther* l : loops) last.push_back(l->transform().localPosition.z);
  for (int frame = 0; frame < 600; ++frame) {  // 10 s at 60 units a second
    track.localPosition.z -= 1.f;
    Step();
    float nearest = 1e9f, farthest = -1e9f;
    for (std::size_t i = 0; i < loops.size(); ++i) {
      const float start = loops[i]->transform().position().z;
      nearest = std::min(nearest, start);
      farthest = std::max(farthest, start + length);
      const float local = loops[i]->transform().localPosition.z;
      if (local != last[i]) {
        ++jumps;
        EXPECT_FLOAT_EQ(local, last[i] + loops[i]->zPosPlus);
        // start is read after the jump, so taking zPosPlus off and adding the length gives the far
        // end as it was before. With the camera at -4, that end may be no further ahead than -2.5.
        EXPECT_LE(start - loops[i]->zPosPlus + length, -4.f + 1.5f)
            << "jumped before it was behind";
        last[i] = local;
      }
    }
    EXPECT_LE(nearest, -3.f) << "frame " << frame;
    EXPECT_GE(farthest, 110.f) << "frame " << frame;
  }
  // The checks on a jump run only when one happens, so this count keeps them from passing unused.
  EXPECT_GE(jumps, 10);

  // The spawner's reset puts them all back where the scene laid them.
  for (LoopMapOther* l : loops) l->ResetLoopMap();
  for (LoopMapOther* l : loops) EXPECT_EQ(l->transform().localPosition, l->oldPos);
}

class Effects : public ::testing::Test {
 protected:
  // The hidden child is switched off before the group is added last, because the group looks for
  // its systems at that moment.
  void SetUp() override {
    Time::Reset();
    root = engine.CreateObject("Effect");
    a = System(root);
    GameObject* child = engine.CreateObject("Child", root);
    b = System(child);
    b->burstCount = 5;
    GameObject* hidden = engine.CreateObject("Hidden", root);
    hidden->SetActive(false);
    c = System(hidden);
    group = root->AddComponent<ParticeControl>();
  }
  // With playOnAwake off, a system waits for the group. At 60 particles a second it emits about
  // one a frame, and the fixed 5 s life outlasts every test here, so counts drop only through a
  // clear or a restart.
  ParticleSystem* System(GameObject* o) {
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->emissionRate = 60.f;
    ps->startLifetime = 5.f;
    ps->lifetimeJitter = 0.f;
    ps->colorRows = {{Color(1, 0, 0, 1)}, {Color(0, 1, 0, 1)}, {Color(0, 0, 1, 1)}};
    return ps;
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Step(Engine::kHeadlessStep);
  }
  Engine engine;
  GameObject* root = nullptr;
  ParticleSystem *a = nullptr, *b = nullptr, *c = nullptr;
  ParticeControl* group = nullptr;
};

TEST_F(Effects, TheGroupHoldsTheActiveSystemsFoundAtCreation) {
  ASSERT_EQ(group->childrenParticleSytems.size(), 2u);
  EXPECT_EQ(group->childrenParticleSytems[0], a);
  EXPECT_EQ(group->childrenParticleSytems[1], b);
  group->Play();
  EXPECT_FALSE(c->isPlaying());
}

TEST_F(Effects, PlayRestartsFromNothingAndStopOrClearOnAStoppedGroupDoNothing) {
  group->Play();
  EXPECT_TRUE(a->isPlaying());
  EXPECT_EQ(b->particleCount(), 5);  // the burst
  Step(30);
  ASSERT_GT(a->particleCount(), 20);
  group->Play();  // playing: everything alive goes, the effect starts over
  EXPECT_TRUE(a->isPlaying());
  EXPECT_EQ(a->particleCount(), 0);
  EXPECT_EQ(b->particleCount(), 5);

  Step(30);
  group->Clear();  // playing systems lose their particles and keep emitting
  EXPECT_EQ(a->particleCount(), 0);
  Step(10);
  EXPECT_GT(a->particleCount(), 0);

  group->Stop();
  EXPECT_FALSE(a->isPlaying());
  const int alive = a->particleCount() + b->particleCount();
  ASSERT_GT(alive, 0);
  group->Stop();   // already stopped: nothing happens
  group->Clear();  // not playing: the particles still finish their life
  EXPECT_EQ(a->particleCount() + b->particleCount(), alive);
  EXPECT_FALSE(a->isPlaying());
}

TEST_F(Effects, ColorEFPicksTheSheetRowOneBelowTheId) {
  group->ColorEF(2);
  EXPECT_EQ(a->colorRow, 1);
  EXPECT_EQ(b->colorRow, 1);
  // The hidden system was not collected, so it keeps row 0.
  EXPECT_EQ(c->colorRow, 0);
}

}  // namespace
