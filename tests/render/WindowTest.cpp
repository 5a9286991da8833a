// The window shows the same picture as the off-screen renderer. Needs a display (Xvfb in CI);
// skipped without one.
#include <cstdlib>

#include "RenderFixture.h"
#include "platform/render/Window.h"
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
