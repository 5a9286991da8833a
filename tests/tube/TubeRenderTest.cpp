// The run's world as a player sees it, drawn off-screen: the tube, its scenery, the car and the
// overlay at rest, in a blue and a pink hit flash and in both light shows. The pictures land in
// the build folder (tube_*.png) for a look; the checks are coarse: the neon is there, a flash
// tints the tube its colour and the first show lights it up.
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/automation/Registry.h"
#include "platform/engine/Time.h"
#include "platform/render/RenderSettings.h"
#include "render/RenderFixture.h"
#include "run/GamePlayManager.h"
#include "run/TubeController.h"
#include "scene/Builders.h"

using namespace vt;

namespace {

struct Totals {
  double r = 0, g = 0, b = 0;
  int bright = 0;  // pixels with a channel above 0.7
};

class TubeRender : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    if (IsSkipped()) return;
    Time::Reset();
    AutomationRegistry::Get().Clear();
    // Only the pictures below are drawn; the frames in between are stepped without drawing.
    ParkRenderer();
    ctx.engine = engine_.get();
    BuildFrame(ctx);
    BuildTube(ctx);
    BuildTrack(ctx);
    BuildCar(ctx);
    BuildHud(ctx);
    ctx.GAMEPLAY->SetActive(true);
    tube = TubeController::instance;
    ASSERT_NE(tube, nullptr);
    tube->LoadTube();
    if (GamePlayManager::instance) GamePlayManager::instance->LoadData(0);
    Step(2);
  }
  void TearDown() override {
    AutomationRegistry::Get().Clear();
    RenderFixture::TearDown();
  }

  Totals Shot(const std::string& name) {
    renderer_->DrawFrame();
    const char* dir = std::getenv("VT_BUILD_DIR");
    std::string err;
    EXPECT_TRUE(renderer_->Screenshot(
        (dir ? std::string(dir) : ::testing::TempDir()) + "/tube_" + name + ".png", &err))
        << err;
    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(renderer_->ReadPixels(px, w, h));
    Totals t;
    // The world only: the bottom three quarters, below the overlay's top bar.
    const int rows = h * 3 / 4;
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < w; ++x) {
        const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
        t.r += p[0] / 255.0;
        t.g += p[1] / 255.0;
        t.b += p[2] / 255.0;
        if (p[0] > 178 || p[1] > 178 || p[2] > 178) ++t.bright;
      }
    const double n = static_cast<double>(rows) * w;
    t.r /= n;
    t.g /= n;
    t.b /= n;
    return t;
  }

  SceneContext ctx;
  TubeController* tube = nullptr;
};

TEST_F(TubeRender, TheTubeGlowsFlashesAndLightsUp) {
  const Totals rest = Shot("rest");
  const int pixels = renderer_->width() * renderer_->height() * 3 / 4;
  EXPECT_GT(rest.bright, pixels / 100) << "the neon lines should show";
  EXPECT_LT(rest.r + rest.g + rest.b, 1.2) << "the tunnel stays dark between the lines";

  tube->shakeTubeLight();  // blue
  Step();
  const Totals blue = Shot("flash_blue");
  EXPECT_GT(blue.g + blue.b, rest.g + rest.b + 0.01);
  Step(40);
  tube->shakeTubeLight();  // pink
  Step();
  const Totals pink = Shot("flash_pink");
  EXPECT_GT(pink.r, rest.r + 0.01);

  Step(40);
  tube->ShowTube();
  Step(30);
  const Totals show1 = Shot("show1");
  EXPECT_GT(show1.r + show1.g + show1.b, rest.r + rest.g + rest.b + 0.1);
  Step(120);
  Shot("twisted");
  tube->ShowTube();
  Step(40);
  Shot("show2");
  Step(120);
  Shot("grown");
}

}  // namespace
