// The launcher scene: frame rate fixed, a 0.2 s wait, then the play scene in its place.
#include <gtest/gtest.h>

#include "boot/LoadOpenGame.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"

TEST(Launcher, OpensThePlaySceneAfterAFifthOfASecond) {
  vt::Time::Reset();
  vt::Time::targetFrameRate = 30;
  vt::Engine engine;
  int built = 0;
  engine.RegisterScene("Launcher", [](vt::Engine& e) {
    e.CreateObject("LoadOpenGame")->AddComponent<LoadOpenGame>();
  });
  engine.RegisterScene("GamePlay", [&built](vt::Engine& e) {
    ++built;
    e.CreateObject("GamePlay");
  });
  engine.LoadScene("Launcher");
  engine.Step(vt::Engine::kHeadlessStep);  // the switch to the launcher happens at frame end
  ASSERT_EQ(engine.activeScene(), "Launcher");

  int frames = 1;
  while (engine.activeScene() == "Launcher" && frames < 60) {
    engine.Step(vt::Engine::kHeadlessStep);
    ++frames;
  }
  EXPECT_EQ(vt::Time::targetFrameRate, 60);
  EXPECT_EQ(built, 1);
  EXPECT_EQ(engine.FindByPath("LoadOpenGame"), nullptr);  // replaced, not added to
  EXPECT_NE(engine.FindByPath("GamePlay"), nullptr);
  // 0.2 s is 12 frames of 1/60 s after the launcher's first frame.
  EXPECT_GE(frames, 13);
  EXPECT_LE(frames, 14);
  vt::Time::Reset();
}
