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
