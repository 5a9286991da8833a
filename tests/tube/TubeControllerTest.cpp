// The tube: scene values captured once, the restore before each run, the two light shows and
// which tube-light row plays which, the blue-and-pink hit flash and the developer keys.
#include <vector>

#include "tube/TubeFixture.h"

using namespace vt;

namespace {

const Quat kIdentity(1.f, 0.f, 0.f, 0.f);

using Tube = TubeFixture;

TEST_F(Tube, TheSceneTwistsTheSegmentsAndLoadTubeCapturesThenStraightensThem) {
  ASSERT_NE(tube, nullptr);
  ASSERT_GE(tube->lstTube.size(), 10u);
  ASSERT_GE(tube->lstMatLight.size(), 2u);
  ASSERT_NE(tube->matTubeLight, nullptr);
  std::vector<Quat> scene;
  for (Transform* seg : tube->lstTube) scene.push_back(seg->localRotation);
  // The scene's spiral: every segment turned further than the one before, none past a half turn
  // (the first show turns each one the short way back into it).
  for (std::size_t i = 1; i < scene.size(); ++i) {
    EXPECT_GT(AngleBetween(scene[i], kIdentity), AngleBetween(scene[i - 1], kIdentity));
    EXPECT_LT(AngleBetween(scene[i], kIdentity), 180.f);
  }
  const Vec3 size = tube->ListTube->localScale;

  tube->LoadTube();
  EXPECT_TRUE(TubeController::isLoadDone);
  EXPECT_TRUE(tube->isLoadTube);
  ASSERT_EQ(tube->lstOldQuater.size(), scene.size());
  for (std::size_t i = 0; i < scene.size(); ++i) {
    EXPECT_LT(AngleBetween(tube->lstOldQuater[i], scene[i]), 1e-3f);
    EXPECT_LT(AngleBetween(tube->lstTube[i]->localRotation, kIdentity), 1e-3f);
  }
  EXPECT_EQ(tube->oldSizeTube, size);
  EXPECT_EQ(tube->countTube, 0);
  for (const MaterialPtr& m : tube->lstMatLight) EXPECT_FLOAT_EQ(m->alpha(), 0.f);
  EXPECT_FLOAT_EQ(tube->matTubeLight->alpha(), 0.f);
}

TEST_F(Tube, TheFirstShowStartsTheWindLightsUpAndTwistsTheTubeWhileItTurns) {
  tube->LoadTube();
  tube->ShowTube();
  EXPECT_EQ(tube->countTube, 1);
  EXPECT_TRUE(WindBlowing());
  EXPECT_NEAR(RootTurn(), 0.f, 1e-3f);  // starts at once from (0, 0, 0)
  Step(Frames(0.2));
  for (std::size_t i = 0; i < tube->lstMatLight.size(); ++i) EXPECT_FLOAT_EQ(Light(i), 1.f) << i;
  Step(Frames(0.8));
  EXPECT_FLOAT_EQ(Light(0), 1.f);  // held until a second has passed
  EXPECT_NEAR(RootTurn(), 45.f, 0.1f);
  EXPECT_NEAR(cam->fieldOfView, 125.f, 1e-3f);
  const std::size_t mid = tube->lstTube.size() / 2;
  EXPECT_NEAR(AngleBetween(tube->lstTube[mid]->localRotation, kIdentity),
              AngleBetween(tube->lstOldQuater[mid], kIdentity) / 2.f, 0.1f);
  Step(Frames(0.5));
  EXPECT_NEAR(Light(0), std::cos(0.5f * Mathf::PI / 2.f), 2e-3f);  // sine-in fade, half-way
  Step(Frames(0.5));
  for (std::size_t i = 0; i < tube->lstMatLight.size(); ++i) EXPECT_FLOAT_EQ(Light(i), 0.f) << i;
  EXPECT_NEAR(RootTurn(), 90.f, 1e-3f);
  for (std::size_t i = 0; i < tube->lstTube.size(); ++i)
    EXPECT_LT(AngleBetween(tube->lstTube[i]->localRotation, tube->lstOldQuater[i]), 1e-2f) << i;
  EXPECT_TRUE(WindBlowing());
  tube->LoadTube();
  EXPECT_TRUE(WindBlowing());  // only the second show stops the wind, a restore does not
}

TEST_F(Tube, TheSecondRowSpinsAndGrowsTheTubeAndTheThirdPlaysTheFirstShowAgain) {
  tube->LoadTube();
  tube->ShowTube();
  Step(Frames(2.5));
  ASSERT_NEAR(RootTurn(), 90.f, 1e-3f);

  tube->ShowTube();  // the second row
  EXPECT_EQ(tube->countTube, 2);
  EXPECT_FALSE(WindBlowing());
  Step(Frames(0.5));
  for (std::size_t i = 0; i < tube->lstMatLight.size(); ++i) EXPECT_FLOAT_EQ(Light(i), 1.f) << i;
  EXPECT_NEAR(RootTurn(), 225.f, 0.1f);  // the long way round, 270° a second
  Step(Frames(0.5));
  EXPECT_NEAR(cam->fieldOfView, 100.f, 1e-3f);
  EXPECT_NEAR(tube->ListTube->localScale.x, 10.5f, 1e-3f);
  const std::size_t last = tube->lstMatLight.size() - 1;
  EXPECT_FLOAT_EQ(Light(last), 0.f);  // the last light goes out after its own fade-in
  EXPECT_FLOAT_EQ(Light(0), 1.f);     // the others stay until the tube has grown
  Step(Frames(0.5));
  EXPECT_NEAR(RootTurn(), 135.f, 0.1f);  // the second pass carries on from the first
  Step(Frames(0.5));
  EXPECT_EQ(tube->ListTube->localScale, Vec3(20.f));
  EXPECT_NEAR(RootTurn(), 270.f, 1e-2f);
  Step(Frames(0.5) + 1);
  for (std::size_t i = 0; i < tube->lstMatLight.size(); ++i) EXPECT_FLOAT_EQ(Light(i), 0.f) << i;

  tube->ShowTube();  // the third row: the first show, not the second
  EXPECT_EQ(tube->countTube, 3);
  EXPECT_TRUE(WindBlowing());
  EXPECT_NEAR(RootTurn(), 0.f, 1e-3f);
  Step(Frames(1.0));
  EXPECT_NEAR(RootTurn(), 45.f, 0.1f);
  EXPECT_EQ(tube->ListTube->localScale, Vec3(20.f));  // only a restore brings the size back
  EXPECT_NEAR(cam->fieldOfView, 125.f, 1e-3f);
}

TEST_F(Tube, LoadTubeRestoresSizeAndSegmentsButTheRootKeepsItsTurn) {
  const Vec3 size = tube->ListTube->localScale;
  tube->LoadTube();
  tube->ShowTube();
  Step(Frames(2.5));
  tube->ShowTube();
  Step(Frames(3.0));
  ASSERT_EQ(tube->ListTube->localScale, Vec3(20.f));
  ASSERT_NEAR(RootTurn(), 270.f, 1e-2f);

  tube->LoadTube();
  EXPECT_EQ(tube->countTube, 0);
  EXPECT_EQ(tube->ListTube->localScale, size);
  for (Transform* seg : tube->lstTube)
    EXPECT_LT(AngleBetween(seg->localRotation, kIdentity), 1e-3f);
  for (const MaterialPtr& m : tube->lstMatLight) EXPECT_FLOAT_EQ(m->alpha(), 0.f);
  EXPECT_NEAR(RootTurn(), 270.f, 1e-2f);
  // A second load captures nothing again: the scene's spiral is still what the first show
  // twists into.
  const Quat captured = tube->lstOldQuater.back();
  tube->LoadTube();
  EXPECT_LT(AngleBetween(tube->lstOldQuater.back(), captured), 1e-4f);
  Step(5);
  EXPECT_NEAR(RootTurn(), 270.f, 1e-2f);

  // The next first show starts the root again from (0, 0, 0).
  tube->ShowTube();
  EXPECT_NEAR(RootTurn(), 0.f, 1e-3f);
  EXPECT_EQ(tube->countTube, 1);
}

TEST_F(Tube, ARestoreDuringAShowStopsItWhereItStands) {
  const Vec3 size = tube->ListTube->localScale;
  tube->LoadTube();
  tube->ShowTube2_v2();
  Step(Frames(0.5));
  tube->LoadTube();
  Step(Frames(2.0));
  // A half-grown tube must not carry on growing into the next run.
  EXPECT_EQ(tube->ListTube->localScale, size);
  for (const MaterialPtr& m : tube->lstMatLight) EXPECT_FLOAT_EQ(m->alpha(), 0.f);
}

TEST_F(Tube, HitFlashesGoBlueThenPinkAndFadeInHalfASecond) {
  const Color blue(0.f, 1.f, 1.f);
  const Color pink(1.f, 0.f, 240.f / 255.f);
  auto hue = [this] {
    const Color c = tube->matTubeLight->color;
    return Color(c.r, c.g, c.b);
  };
  ParticleSystem* sparks = tube->parLightOther->childrenParticleSytems.at(0);
  tube->LoadTube();
  tube->shakeTubeLight();
  EXPECT_FALSE(tube->isPink);
  EXPECT_EQ(hue(), blue);
  EXPECT_GT(sparks->particleCount(), 0);
  Step();
  EXPECT_NEAR(tube->matTubeLight->alpha(), 1.f - 1.f / 30.f, 1e-4f);  // the fade runs from 1
  Step(Frames(0.25) - 1);
  EXPECT_NEAR(tube->matTubeLight->alpha(), 0.5f, 1e-4f);

  tube->shakeTubeLight();  // a hit during a flash starts a new one from full light
  EXPECT_TRUE(tube->isPink);
  EXPECT_EQ(hue(), pink);
  Step();
  EXPECT_NEAR(tube->matTubeLight->alpha(), 1.f - 1.f / 30.f, 1e-4f);
  Step(Frames(0.5));
  EXPECT_FLOAT_EQ(tube->matTubeLight->alpha(), 0.f);

  // The colours keep alternating across runs: a restore does not start them over.
  tube->LoadTube();
  tube->shakeTubeLight();
  EXPECT_EQ(hue(), blue);
}

TEST_F(Tube, TheDeveloperKeysPlayTheShowsWithoutCountingRows) {
  tube->LoadTube();
  Input::QueueKey("q");
  Step();
  EXPECT_TRUE(WindBlowing());
  EXPECT_GT(RootTurn(), 0.f);
  EXPECT_EQ(tube->countTube, 0);
  Step(Frames(2.5));

  // Both in one frame: the first show, then the second.
  Input::QueueKey("q");
  Input::QueueKey("e");
  Step();
  EXPECT_FALSE(WindBlowing());  // the second stopped what the first started
  EXPECT_GT(tube->ListTube->localScale.x, 1.f);
  const std::size_t mid = tube->lstTube.size() / 2;
  EXPECT_GT(AngleBetween(tube->lstTube[mid]->localRotation, kIdentity), 0.f);
  EXPECT_EQ(tube->countTube, 0);
}

}  // namespace
