// A headless interface: engine, Input and UiSystem, one 1080 x 1920 reference canvas on a
// 540 x 960 screen (scale 0.5), and helpers to place elements and click at screen points.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/RectLayout.h"
#include "platform/widgets/UiScreen.h"
#include "platform/widgets/UiSystem.h"

class UiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    vt::UiScreen::Reset();
    vt::Input::Reset();
    vt::UiSystem::Reset();
    engine_ = std::make_unique<vt::Engine>();
    engine_->Add(std::make_unique<vt::Input>(), vt::Slot::Input);
    engine_->Add(std::make_unique<vt::UiSystem>(), vt::Slot::Interface);
    root_ = engine_->CreateObject("Canvas");
    canvas_ = root_->AddComponent<vt::Canvas>();
    canvas_->referenceResolution = vt::Vec2(1080.f, 1920.f);
    canvas_->matchWidthOrHeight = 0.f;
  }
  void TearDown() override {
    engine_.reset();
    vt::UiSystem::Reset();
    vt::Input::Reset();
  }

  // A fixed-size element centred on its anchor offset (canvas units).
  vt::RectLayout* Element(const std::string& name, vt::GameObject* parent, vt::Vec2 offset,
                          vt::Vec2 size) {
    vt::GameObject* o = engine_->CreateObject(name, parent ? parent : root_);
    auto* r = o->AddComponent<vt::RectLayout>();
    r->sizeDelta = size;
    r->SetAnchoredPosition(offset);
    return r;
  }
  vt::Image* ImageAt(const std::string& name, vt::GameObject* parent, vt::Vec2 offset,
                     vt::Vec2 size) {
    return Element(name, parent, offset, size)->gameObject->AddComponent<vt::Image>();
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine_->Step(vt::Engine::kHeadlessStep);
  }
  // Press at a screen point, release at another (or the same) on the next frame.
  void Click(vt::Vec2 down, vt::Vec2 up) {
    vt::Input::QueuePointerDown(down);
    Step();
    vt::Input::QueuePointerMove(up);
    vt::Input::QueuePointerUp();
    Step(2);
  }
  void Click(vt::Vec2 at) { Click(at, at); }

  std::unique_ptr<vt::Engine> engine_;
  vt::GameObject* root_ = nullptr;
  vt::Canvas* canvas_ = nullptr;
};
