// Shared fixture for the tween tests: one engine stepped at the headless 1/60 s.
#pragma once

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/tween/Tweens.h"

namespace vt::test {

class TweenFixture : public ::testing::Test {
 protected:
  void SetUp() override { Tweens::defaultEase = Ease::OutQuad; }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Step(Engine::kHeadlessStep);
  }
  // Frames that make up `seconds` at 60 per second.
  static int Frames(double seconds) { return static_cast<int>(seconds * 60.0 + 0.5); }
  GameObject* Make(const char* name, GameObject* parent = nullptr) {
    return engine.CreateObject(name, parent);
  }

  Engine engine;
};

// A float reached through a getter and a setter.
inline Tween FloatTo(float& v, float to, float d) {
  return Tweens::To<float>([&v] { return v; }, [&v](float x) { v = x; }, to, d);
}

inline float QuatAngleBetween(const Quat& a, const Quat& b) {
  float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
  return 2.f * std::acos(std::min(1.f, d)) * Mathf::Rad2Deg;
}

}  // namespace vt::test
