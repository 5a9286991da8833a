// An off-screen renderer over a 540 x 960 frame (EGL surfaceless; the test is skipped when this
// machine cannot make one), with Input and UiSystem installed as the app does.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/OffscreenSurface.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/widgets/UiScreen.h"
#include "platform/widgets/UiSystem.h"

// The off-screen surface a test suite draws on: made once for the suite, gone after it. `Base`
// is the GoogleTest base (::testing::Test, or TestWithParam for a parameterised suite).
template <class Base>
class SuiteSurface : public Base {
 protected:
  static void SetUpTestSuite() {
    std::string err;
    surface_ = vt::OffscreenSurface::Create(&err).release();
    if (!surface_) skipReason_ = "no EGL surfaceless context: " + err;
  }
  static void TearDownTestSuite() {
    delete surface_;
    surface_ = nullptr;
  }

  static inline vt::OffscreenSurface* surface_ = nullptr;
  static inline std::string skipReason_;
};

class RenderFixture : public SuiteSurface<::testing::Test> {
 protected:
  void SetUp() override {
    if (!surface_) GTEST_SKIP() << skipReason_;
    vt::UiScreen::Reset();
    vt::Input::Reset();
    vt::UiSystem::Reset();
    vt::RenderSettings::Reset();
    vt::RenderSettings::fog = false;
    engine_ = std::make_unique<vt::Engine>();
    auto renderer = std::make_unique<vt::Renderer>(*surface_);
    std::string err;
    ASSERT_TRUE(renderer->Init(&err)) << err;
    renderer->bloom = 0;  // exact colours for the pixel checks
    renderer->msaaSamples = 0;
    engine_->Add(std::make_unique<vt::Input>(), vt::Slot::Input);
    engine_->Add(std::make_unique<vt::UiSystem>(), vt::Slot::Interface);
    renderer_ = &engine_->Add(std::move(renderer), vt::Slot::Renderer);
  }
  void TearDown() override {
    engine_.reset();
    parked_.reset();
    renderer_ = nullptr;
    vt::RenderSettings::Reset();
  }
  // Takes the renderer out of the frame: it draws only when asked (DrawFrame, Screenshot).
  void ParkRenderer() { parked_ = engine_->Remove(*renderer_); }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine_->Step(vt::Engine::kHeadlessStep);
  }
  static bool IsRed(const vt::Color& c) { return c.r > 0.8f && c.g < 0.25f && c.b < 0.25f; }
  static bool Near(const vt::Color& a, const vt::Color& b, float tol = 0.02f) {
    return std::abs(a.r - b.r) < tol && std::abs(a.g - b.g) < tol && std::abs(a.b - b.b) < tol;
  }

  std::unique_ptr<vt::Engine> engine_;
  vt::Renderer* renderer_ = nullptr;  // owned by engine_, or by parked_ once parked
  std::unique_ptr<vt::Renderer> parked_;
};
