// Pointer edges per frame.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/input/Input.h"

using namespace vt;

TEST(InputTest, PressHoldReleaseEdgesLastOneFrame) {
  Engine engine;
  Input::Reset();
  engine.Add(std::make_unique<vt::Input>(), vt::Slot::Input);
  Input::QueuePointerDown(Vec2(10, 20));
  engine.Step(Engine::kHeadlessStep);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::mousePosition(), Vec2(10, 20));
  Input::QueuePointerMove(Vec2(30, 20));
  engine.Step(Engine::kHeadlessStep);
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::mousePosition().x, 30);
  Input::QueuePointerUp();
  engine.Step(Engine::kHeadlessStep);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  engine.Step(Engine::kHeadlessStep);
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

TEST(InputTest, PressAndReleaseQueuedTogetherSpanTwoFrames) {
  Engine engine;
  Input::Reset();
  engine.Add(std::make_unique<vt::Input>(), vt::Slot::Input);
  Input::QueuePointerDown(Vec2(1, 1));
  Input::QueuePointerUp();
  Input::QueueKey("q");
  engine.Step(Engine::kHeadlessStep);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
  EXPECT_TRUE(Input::GetKeyDown("q"));
  engine.Step(Engine::kHeadlessStep);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetKeyDown("q"));
}

// Held keys: a window's key goes down and stays held until its release; a tap (the driver's
// `key K`) is held for its own frame only; a release in the frame of its press waits a frame so
// the key is seen held at least once. The wheel counts for one frame.
TEST(InputTest, KeysAreHeldUntilReleasedAndTapsForOneFrame) {
  Engine engine;
  Input::Reset();
  engine.Add(std::make_unique<Input>(), Slot::Input);
  Input::QueueKeyDown("right");
  Input::QueueKey("space");
  Input::QueueWheel(2.f);
  engine.Step(Engine::kHeadlessStep);
  EXPECT_TRUE(Input::GetKeyDown("right"));
  EXPECT_TRUE(Input::GetKey("right"));
  EXPECT_TRUE(Input::GetKey("space"));
  EXPECT_EQ(Input::wheelDelta(), 2.f);
  engine.Step(Engine::kHeadlessStep);
  EXPECT_FALSE(Input::GetKeyDown("right"));
  EXPECT_TRUE(Input::GetKey("right"));
  EXPECT_FALSE(Input::GetKey("space"));
  EXPECT_EQ(Input::wheelDelta(), 0.f);
  Input::QueueKeyUp("right");
  engine.Step(Engine::kHeadlessStep);
  EXPECT_FALSE(Input::GetKey("right"));

  Input::QueueKeyDown("a");
  Input::QueueKeyUp("a");
  engine.Step(Engine::kHeadlessStep);
  EXPECT_TRUE(Input::GetKeyDown("a"));
  EXPECT_TRUE(Input::GetKey("a"));
  engine.Step(Engine::kHeadlessStep);
  EXPECT_FALSE(Input::GetKey("a"));
  // A release of a key that is not held changes nothing.
  Input::QueueKeyUp("d");
  engine.Step(Engine::kHeadlessStep);
  EXPECT_FALSE(Input::GetKey("d"));
}
