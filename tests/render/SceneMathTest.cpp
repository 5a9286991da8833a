// Camera conversions, particle lifecycles and the rasterizer's thread count: plain math, no
// graphics context needed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RasterizerThreads.h"
#include "platform/widgets/UiScreen.h"

using namespace vt;

TEST(CameraMathTest, ScreenAndWorldPointsRoundTrip) {
  UiScreen::Reset();
  Engine e;
  GameObject* o = e.CreateObject("cam");
  o->transform.localPosition = Vec3(1.f, 2.f, -3.f);
  o->transform.SetLocalEulerAngles(Vec3(20.f, 30.f, 0.f));
  Camera* cam = o->AddComponent<Camera>();
  cam->fieldOfView = 100.f;
  // The screen centre at depth d lies d along the camera's forward.
  Vec3 c = cam->ScreenToWorldPoint(Vec3(270.f, 480.f, 7.f));
  Vec3 expect = o->transform.position() + o->transform.forward() * 7.f;
  EXPECT_NEAR(glm::length(c - expect), 0.f, 1e-4f);
  // The top edge of the screen is half the vertical field of view above the axis.
  Vec3 top = cam->ScreenToWorldPoint(Vec3(270.f, 960.f, 1.f));
  Vec3 rel = glm::inverse(o->transform.rotation()) * (top - o->transform.position());
  EXPECT_NEAR(std::atan2(rel.y, rel.z) * Mathf::Rad2Deg, 50.f, 1e-3f);
  for (Vec3 s : {Vec3(0.f, 0.f, 2.f), Vec3(540.f, 960.f, 50.f), Vec3(123.f, 456.f, 0.5f)}) {
    Vec3 back = cam->WorldToScreenPoint(cam->ScreenToWorldPoint(s));
    EXPECT_NEAR(back.x, s.x, 1e-2f);
    EXPECT_NEAR(back.y, s.y, 1e-2f);
    EXPECT_NEAR(back.z, s.z, 1e-4f);
  }
  // Matches the projection matrix the renderer draws with.
  Vec3 w = cam->ScreenToWorldPoint(Vec3(100.f, 700.f, 9.f));
  Vec4 clip = cam->viewProjectionMatrix() * Vec4(w, 1.f);
  EXPECT_NEAR((clip.x / clip.w + 1.f) * 0.5f * 540.f, 100.f, 1e-2f);
  EXPECT_NEAR((clip.y / clip.w + 1.f) * 0.5f * 960.f, 700.f, 1e-2f);
}

TEST(CameraMathTest, MainCameraPrefersTheTag) {
  Engine e;
  Camera* a = e.CreateObject("a")->AddComponent<Camera>();
  GameObject* bo = e.CreateObject("b");
  Camera* b = bo->AddComponent<Camera>();
  a->depth = -1;
  EXPECT_EQ(Camera::main(), a);
  bo->tag = "MainCamera";
  EXPECT_EQ(Camera::main(), b);
  bo->SetActive(false);
  EXPECT_EQ(Camera::main(), a);
}

class ParticleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    obj_ = engine_.CreateObject("fx");
    ps_ = obj_->AddComponent<ParticleSystem>();
    ps_->emissionRate = 100.f;
    ps_->startLifetime = 0.5f;
    ps_->lifetimeJitter = 0.f;
  }
  void Run(float seconds) {
    int frames = static_cast<int>(seconds * 60.f + 0.5f);
    for (int i = 0; i < frames; ++i) engine_.Step(Engine::kHeadlessStep);
  }
  Engine engine_;
  GameObject* obj_ = nullptr;
  ParticleSystem* ps_ = nullptr;
};

TEST_F(ParticleTest, PlaysOnStartAndEmitsAtItsRate) {
  Run(1.f);
  EXPECT_TRUE(ps_->isPlaying());
  // Steady state: rate x lifetime particles alive.
  EXPECT_NEAR(ps_->particleCount(), 50, 3);
}

TEST_F(ParticleTest, StopEndsEmissionAndLiveParticlesFinish) {
  Run(1.f);
  ps_->Stop();
  EXPECT_FALSE(ps_->isPlaying());
  int alive = ps_->particleCount();
  Run(0.25f);
  EXPECT_GT(ps_->particleCount(), 0);
  EXPECT_LT(ps_->particleCount(), alive);
  Run(0.3f);
  EXPECT_EQ(ps_->particleCount(), 0);
}

TEST_F(ParticleTest, ClearRemovesParticlesButKeepsPlaying) {
  Run(0.5f);
  ps_->Clear();
  EXPECT_EQ(ps_->particleCount(), 0);
  EXPECT_TRUE(ps_->isPlaying());
  Run(0.2f);
  EXPECT_GT(ps_->particleCount(), 10);
}

TEST_F(ParticleTest, OneShotBurstEndsItsEmissionAfterItsDuration) {
  ps_->looping = false;
  ps_->duration = 0.2f;
  ps_->burstCount = 30;
  ps_->emissionRate = 0.f;
  ps_->Play();
  EXPECT_EQ(ps_->particleCount(), 30);
  Run(0.25f);
  EXPECT_FALSE(ps_->isPlaying());
  ps_->Play();  // again from nothing plus a new burst
  EXPECT_TRUE(ps_->isPlaying());
}

TEST_F(ParticleTest, ColourRowSelectsAVariantAndIsClamped) {
  ps_->colorRows = {{Color(1, 0, 0, 1), Color(1, 0, 0, 0)}, {Color(0, 0, 1, 1)}};
  Run(0.1f);
  ASSERT_GT(ps_->particleCount(), 0);
  ParticleSystem::Particle p = ps_->particles().front();
  p.age = p.lifetime * 0.5f;
  EXPECT_NEAR(ps_->ColorAt(p).a, 0.5f, 1e-4f);
  ps_->SetColorRow(1);
  EXPECT_EQ(ps_->ColorAt(p), Color(0, 0, 1, 1));
  ps_->SetColorRow(7);
  EXPECT_EQ(ps_->colorRow, 1);
  ps_->SetColorRow(-1);
  EXPECT_EQ(ps_->colorRow, 0);
}

TEST_F(ParticleTest, InactiveObjectDoesNotSimulate) {
  Run(0.5f);
  int n = ps_->particleCount();
  obj_->SetActive(false);
  Run(1.f);
  EXPECT_EQ(ps_->particleCount(), n);
}

// The software rasterizer's threads follow the largest picture: two for the phone-sized
// window, more for a big portrait screen, never more than the cores, and the player's own
// setting stands.
TEST(RasterizerThreadsTest, ThreadsFollowTheLargestPictureAndThePlayersSettingWins) {
  struct Case {
    int screenW, screenH, cores, threads;
  };
  for (Case c :
       {Case{540, 960, 16, 2}, Case{1920, 1080, 16, 3}, Case{3840, 2160, 16, 11},
        Case{1200, 2000, 16, 9}, Case{3840, 2160, 4, 4}, Case{540, 960, 1, 0}, Case{0, 0, 8, 2}}) {
    long long px = RasterizerThreads::LargestPicture(c.screenW, c.screenH);
    EXPECT_EQ(RasterizerThreads::For(px, c.cores), c.threads)
        << c.screenW << "x" << c.screenH << " on " << c.cores << " cores";
  }
  // A landscape screen shows a 9:16 picture its own height tall.
  EXPECT_EQ(RasterizerThreads::LargestPicture(1920, 1080), 607LL * 1080);

  const char* before = std::getenv("LP_NUM_THREADS");
  std::string saved = before ? before : "";
  setenv("LP_NUM_THREADS", "5", 1);
  EXPECT_EQ(RasterizerThreads::Limit(4000LL * 4000), 5);
  EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "5");
  if (before)
    setenv("LP_NUM_THREADS", saved.c_str(), 1);
  else
    unsetenv("LP_NUM_THREADS");
}
