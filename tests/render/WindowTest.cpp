// The window shows the same picture as the off-screen renderer, and the X server shows what the
// renderer drew however little of each frame was sent. Needs a display (Xvfb in CI); skipped
// without one.
#include <cstdlib>

#include "RenderFixture.h"
#include "XScreen.h"
#include "platform/render/Letterbox.h"
#include "platform/render/Window.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/RectLayout.h"
#include "support/RunScene.h"

using namespace vt;

using WindowTest = RenderFixture;

TEST_F(WindowTest, WindowedAndOffscreenFramesMatch) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  std::string err;
  auto window = Window::Open(Window::Options{}, &err);
  if (!window) GTEST_SKIP() << err;
  EXPECT_EQ(window->width(), 540);
  EXPECT_EQ(window->height(), 960);
  Renderer windowed(*window);
  ASSERT_TRUE(windowed.Init(&err)) << err;
  windowed.bloom = renderer_->bloom;
  windowed.msaaSamples = renderer_->msaaSamples;

  runscene::RunScene run;
  ASSERT_TRUE(run.Build(*engine_));
  run.Start();
  for (int i = 0; i < 20; ++i) {
    window->Step();  // lets the window map before it presents
    Step();          // the off-screen renderer draws each frame
  }
  windowed.Step();
  std::vector<std::uint8_t> a, b;
  int aw = 0, ah = 0, bw = 0, bh = 0;
  ASSERT_TRUE(renderer_->ReadPixels(a, aw, ah));
  ASSERT_TRUE(windowed.ReadPixels(b, bw, bh));
  ASSERT_EQ(aw, bw);
  ASSERT_EQ(ah, bh);
  std::size_t differing = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::abs(int(a[i]) - int(b[i])) > 2) ++differing;
  EXPECT_LT(differing, a.size() / 1000) << "pixels differ between window and off-screen";

  // Window pixels map to frame pixels with the y axis flipped.
  Vec2 p = window->WindowToFrame(Vec2(10.f, 20.f));
  EXPECT_NEAR(p.x, 10.f, 1e-3f);
  EXPECT_NEAR(p.y, 960.f - 20.f, 1e-3f);
  window->MakeCurrent();
}

TEST_F(WindowTest, TheScreenShowsEveryFrameWhole) {
  // Two small quads moving far apart over a panel: each frame redraws and sends only the parts
  // around them (drawn in place in a window of the frame's size, copied from off-screen into a
  // wider one with bars beside the frame), and what the X server then shows is, pixel for pixel,
  // the whole frame as the off-screen renderer draws it.
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  std::string err;
  auto window = Window::Open(Window::Options{}, &err);
  if (!window) GTEST_SKIP() << err;
  window->onResize = [](int, int) {};  // the frame keeps its size; the window letterboxes it
  if (!KeepWholeXWindow()) GTEST_SKIP() << "the X server cannot keep the window's pixels";
  ParkRenderer();
  Renderer windowed(*window);
  ASSERT_TRUE(windowed.Init(&err)) << err;
  windowed.bloom = 0;
  windowed.msaaSamples = 0;
  Canvas* canvas = engine_->CreateObject("Canvas")->AddComponent<Canvas>();
  canvas->referenceResolution = Vec2(1080.f, 1920.f);
  auto element = [&](Vec2 at, Vec2 size, Color color) {
    auto* r = engine_->CreateObject("el", canvas->gameObject)->AddComponent<RectLayout>();
    r->sizeDelta = size;
    r->SetAnchoredPosition(at);
    r->gameObject->AddComponent<Image>()->color = color;
    return r;
  };
  element({0.f, 0.f}, {1080.f, 1920.f}, Color(0.1f, 0.1f, 0.3f));
  element({0.f, 200.f}, {700.f, 500.f}, Color(0.f, 0.f, 1.f, 0.5f));
  RectLayout* dot = element({-300.f, 200.f}, {60.f, 90.f}, Color(0.f, 1.f, 0.f));
  RectLayout* low = element({300.f, -800.f}, {50.f, 50.f}, Color(1.f, 0.5f, 0.f, 0.8f));
  for (int width : {540, 700}) {
    window->Resize(width, 960);
    for (int i = 0; i < 10; ++i) {
      window->Step();  // lets the window map and take its size
      // Moving: the renderer settles on where it draws (in place, or off-screen and copied).
      dot->SetAnchoredPosition(Vec2(-300.f + static_cast<float>(i), 200.f));
      Step();
      windowed.Step();
    }
    ASSERT_EQ(window->width(), width);
    Letterbox::Placement place = Letterbox::Place(540, 960, width, 960);
    ASSERT_FLOAT_EQ(place.scale, 1.f);
    const int left = static_cast<int>(place.x);
    for (float x : {-200.f, -150.f, 0.f, 320.f}) {
      dot->SetAnchoredPosition(Vec2(x, 200.f));
      low->SetAnchoredPosition(Vec2(-x, -800.f));  // far off: a second rectangle
      Step();
      windowed.Step();
      EXPECT_TRUE(windowed.stats.partial) << x;
      int fw = 0, fh = 0, sw = 0, sh = 0;
      std::vector<std::uint8_t> screen = ReadXScreen(sw, sh);
      // The reference: the same frame drawn whole by the off-screen renderer.
      std::vector<std::uint8_t> frame;
      renderer_->DrawFrame();
      ASSERT_TRUE(renderer_->ReadPixels(frame, fw, fh));
      window->MakeCurrent();
      if (screen.empty()) GTEST_SKIP() << "cannot read the window back from the X server";
      ASSERT_EQ(sw, width);
      ASSERT_EQ(sh, 960);
      std::size_t differing = 0, bars = 0;
      for (int y = 0; y < sh; ++y)
        for (int sx = 0; sx < sw; ++sx) {
          const std::uint8_t* s = &screen[(static_cast<std::size_t>(y) * sw + sx) * 4];
          int fx = sx - left;
          if (fx < 0 || fx >= fw) {
            if (s[0] || s[1] || s[2]) ++bars;
            continue;
          }
          // The frame's rows run bottom to top.
          const std::uint8_t* f = &frame[(static_cast<std::size_t>(fh - 1 - y) * fw + fx) * 4];
          for (int c = 0; c < 3; ++c)
            if (std::abs(int(s[c]) - int(f[c])) > 1) {
              ++differing;
              break;
            }
        }
      EXPECT_EQ(differing, 0u) << "window " << width << ", quad at " << x;
      EXPECT_EQ(bars, 0u) << "window " << width;
    }
  }
  window->MakeCurrent();
}
