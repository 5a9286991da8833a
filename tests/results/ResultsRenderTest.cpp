// The result screens as drawn (off-screen EGL; skipped where no context can be made): the
// continue offer mid-count, the finish screen open with its buttons, the coins on their way to
// the counter, and the end-game screen after a full and a partial star reveal with its cards.
// With VT_RESULTS_SHOTS=DIR the frames are also written there as PNG files for a look.
#include <cstdlib>

#include "ResultsTestScene.h"
#include "render/RenderFixture.h"

using namespace vt;
using namespace resultstest;

namespace {

class ResultsRenderTest : public RenderFixture, public MiniResultsScene {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ownsInput = true;
    Build(*engine_);
  }
  void TearDown() override {
    RenderFixture::TearDown();
    Release();
  }
  void Shot(const char* name) {
    if (const char* dir = std::getenv("VT_RESULTS_SHOTS"))
      renderer_->Screenshot(std::string(dir) + "/" + name + ".png");
  }
  // A point of the 1080 x 1920 reference layout (origin at the centre, y up) in frame pixels.
  Color At(float x, float y) {
    const float s = renderer_->width() / 1080.f;
    return renderer_->PixelAt(static_cast<int>(renderer_->width() / 2 + x * s),
                              static_cast<int>(renderer_->height() / 2 + y * s));
  }
  // Share of the pixels in a reference-layout rectangle (centre, size) that pass `pred`.
  template <class Pred>
  float Share(Vec2 centre, Vec2 size, Pred pred) {
    int hit = 0, all = 0;
    for (float y = centre.y - size.y / 2; y <= centre.y + size.y / 2; y += 8.f)
      for (float x = centre.x - size.x / 2; x <= centre.x + size.x / 2; x += 8.f, ++all)
        if (pred(At(x, y))) ++hit;
    return all ? static_cast<float>(hit) / all : 0.f;
  }
  static bool IsYellow(const Color& c) { return c.r > 0.8f && c.g > 0.6f && c.b < 0.5f; }
  static bool IsGreen(const Color& c) { return c.g > 0.6f && c.r < 0.5f; }
};

TEST_F(ResultsRenderTest, ContinueOfferCountsDownOverTheRun) {
  continues->Show();
  Seconds(2.5);
  Shot("results_continue");
  // The watch-ad button, green, low on the panel.
  EXPECT_GT(Share(Vec2(0.f, -250.f), Vec2(600.f, 140.f), IsGreen), 0.5f) << "watch-ad button";
  // The bar: filled (magenta-ish) on its left half, empty on its right.
  Color left = At(-300.f, -95.f), right = At(300.f, -95.f);
  EXPECT_GT(left.r + left.g + left.b, right.r + right.g + right.b + 0.3f);
}

TEST_F(ResultsRenderTest, FinishScreenOpensWithTheRewardAndItsButtons) {
  finish->ShowWinScene(1234);
  Frames(4);
  Shot("results_finish_opening");
  Seconds(0.5);
  Shot("results_finish");
  EXPECT_GT(Share(Vec2(0.f, -410.f), Vec2(640.f, 150.f), IsGreen), 0.5f) << "claim button";
  EXPECT_TRUE(IsYellow(At(0.f, 560.f + 8.f)) || IsYellow(At(-60.f, 568.f))) << "FINISH! title";
}

TEST_F(ResultsRenderTest, CoinsFlyOverTheEndGameScreen) {
  SetGold(120);
  data->LoadDataMoney();
  finish->ShowWinScene(1000);
  Seconds(0.5);
  finish->AdsDone_Reward();
  if (!endGame->gameObject->activeSelf()) endGame->ShowEndGame(0, 1000, 2, 1.f);
  Seconds(0.3);
  Shot("results_coins_scatter");
  Seconds(0.3);
  Shot("results_coins_collect");
  Seconds(2.0);
  EXPECT_EQ(Gold(), 320);
}

TEST_F(ResultsRenderTest, EndGameRevealsStarsAndListsTheSongs) {
  data->SetLevel(2);
  data->SetLevel_BestStar(2, 1);
  endGame->ShowEndGame(0, 2480, 3, 0.f);
  Seconds(0.6);
  Shot("results_endgame_reveal");
  Seconds(3.0);
  Shot("results_endgame_3stars");
  // The middle star, lit.
  EXPECT_TRUE(IsYellow(At(0.f, 960.f - 450.f + 20.f)));
  EXPECT_EQ(endGame->txtScore_EG->text, "2480");

  endGame->ResetEndGame();
  Frame();
  endGame->ShowEndGame(1, 640, 1, 0.f);
  Seconds(2.5);
  Shot("results_endgame_1star");
  EXPECT_TRUE(IsYellow(At(-280.f, 960.f - 450.f - 30.f))) << "the first star is lit";
  EXPECT_FALSE(IsYellow(At(280.f, 960.f - 450.f - 30.f))) << "the third is not";
}

}  // namespace
