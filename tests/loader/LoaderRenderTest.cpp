// The loader's screens as drawn (off-screen EGL; skipped where no context can be made): the menu
// cover at start, the loading screen with its bar part-filled, the connection error with its back
// button, and the gameplay uncovered after the finish. With VT_LOADER_SHOTS=DIR the frames are
// also written there as PNG files for a look.
#include <cstdlib>

#include "LoaderTestScene.h"
#include "art/NeonPalette.h"
#include "render/RenderFixture.h"

using namespace vt;
using namespace loadertest;

namespace {

class LoaderRenderTest : public RenderFixture, public MiniPlayScene {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Build(*engine_);
  }
  void TearDown() override {
    RenderFixture::TearDown();
    Release();
  }
  void Shot(const char* name) {
    if (const char* dir = std::getenv("VT_LOADER_SHOTS"))
      renderer_->Screenshot(std::string(dir) + "/" + name + ".png");
  }
  // Brightness of a pixel, 0..3.
  float Light(int x, int y) {
    Color c = renderer_->PixelAt(x, y);
    return c.r + c.g + c.b;
  }
  // The bar's middle row and its ends in frame pixels (the canvas is half the 1080 x 1920
  // reference here).
  int BarY() const { return static_cast<int>(0.24f * renderer_->height()); }
  int BarLeft() const { return renderer_->width() / 2 - 190; }
  int BarRight() const { return renderer_->width() / 2 + 190; }
};

TEST_F(LoaderRenderTest, MenuCoverHidesTheMenuAtStart) {
  Frame();
  Shot("loader_start");
  Color c = renderer_->PixelAt(renderer_->width() / 2, renderer_->height() / 2);
  EXPECT_TRUE(Near(c, NeonPalette::Night, 0.05f));
}

TEST_F(LoaderRenderTest, LoadingScreenShowsTheBarFillingFromTheLeft) {
  loader->LoadToPlay(0);
  ASSERT_TRUE(FramesUntil([&] { return ctx.GAMEPLAY->activeSelf(); }));
  Frames(30);  // loading screen in; the bar at about 0.4
  Shot("loader_loading");
  EXPECT_FLOAT_EQ(loader->cgSceneLoad->alpha, 1.f);
  const int filledX = BarLeft() + 30, emptyX = BarRight() - 30;
  EXPECT_GT(Light(filledX, BarY()), Light(emptyX, BarY()) + 0.4f);
  ASSERT_TRUE(FramesUntil([&] { return Complete(); }));
  Frames(2);
  Shot("loader_complete");
  EXPECT_GT(Light(emptyX, BarY()), 0.8f);  // the bar is full
}

TEST_F(LoaderRenderTest, ConnectionErrorShowsTheBackButtonOnTheLoadingScreen) {
  loader->LoadToPlay(1);  // nothing on the content server
  ASSERT_TRUE(FramesUntil([&] { return bundler->ButtonBack->activeSelf(); }));
  Frame();
  Shot("loader_error");
  // The magenta back button near the bottom, drawn above the loading screen.
  Color c = renderer_->PixelAt(renderer_->width() / 2 - 60,
                               static_cast<int>(0.11f * renderer_->height()));
  EXPECT_GT(c.r, 0.6f);
  EXPECT_GT(c.b, 0.4f);
}

}  // namespace
