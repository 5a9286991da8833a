// The coin animation on the result side's canvas: when the gold is added for any number of
// coins, the coins scattering inside the disc and landing one by one on the counter, everything
// back at rest afterwards, the menu's label for the menu's reward, and a reward hidden on its
// way still paying.
#include "ResultsTestScene.h"
#include "platform/widgets/Canvas.h"

using namespace vt;
using namespace resultstest;

namespace {

class GoldRewardTest : public ::testing::Test, public MiniResultsScene {
 protected:
  void SetUp() override {
    engine_ = std::make_unique<Engine>();
    Build(*engine_);
    scene = finish->GoldReward_EG;
  }
  void TearDown() override {
    engine_.reset();
    Release();
  }
  // A reward like the scene's, with `coins` coins, on the same canvas.
  GoldReward* MakeReward(int coins, bool isEndGame) {
    GameObject* canvas = scene->gameObject->parent();
    GameObject* root = engine->CreateObject("TestReward", canvas);
    root->AddComponent<RectLayout>()->Stretch();
    auto* r = root->AddComponent<GoldReward>();
    GameObject* bg = engine->CreateObject("imgBG", root);
    bg->AddComponent<RectLayout>()->Stretch();
    r->imgBG = bg->AddComponent<Image>(SpriteFactory::White(), Color(0.f, 0.f, 0.f, 0.5f));
    for (int i = 0; i < coins; ++i) {
      GameObject* c = engine->CreateObject("Coin", root);
      c->AddComponent<RectLayout>()->Place(Vec2(0.5f), Vec2(0.f), Vec2(80.f, 80.f));
      c->AddComponent<Image>(SpriteFactory::Coin());
      c->transform.localScale = Vec3(0.f);
      r->lstGoldReward.push_back(&c->transform);
    }
    r->GoldTarget = scene->GoldTarget;
    r->isEndGame = isEndGame;
    root->SetActive(false);
    return r;
  }
  void ExpectAtRest(GoldReward* r) {
    EXPECT_FALSE(r->gameObject->activeSelf());
    for (Transform* c : r->lstGoldReward) {
      EXPECT_EQ(c->localScale, Vec3(0.f));
      EXPECT_EQ(c->localPosition, Vec3(0.f));
    }
    const Color bg = r->imgBG->color;
    EXPECT_EQ(bg.r + bg.g + bg.b, 0.f);
    EXPECT_FLOAT_EQ(bg.a, 0.5f);
  }

  std::unique_ptr<Engine> engine_;
  GoldReward* scene = nullptr;
};

// 0.045 s per coin + 0.5 s up to the payment, whatever the amount; the amount never depends on
// the coins.
TEST_F(GoldRewardTest, GoldIsAddedAfterTheLastCoinWhateverTheirNumber) {
  struct Case {
    int coins, value;
  } cases[] = {{0, 37}, {1, 100}, {8, 246}, {20, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.coins) + " coins, " + std::to_string(c.value) + " gold");
    GoldReward* r = MakeReward(c.coins, true);
    SetGold(1000);
    r->ShowReward(c.value);
    EXPECT_TRUE(r->gameObject->activeSelf());
    int paidAt = -1;
    for (int f = 1; f <= FramesFor(0.045 * c.coins + 1.5); ++f) {
      Frame();
      if (paidAt < 0 && r->pendingCount() == 0) paidAt = f;
    }
    EXPECT_NEAR(paidAt, FramesFor(0.045 * c.coins + 0.5), 3);
    EXPECT_EQ(Gold(), 1000 + c.value);
    EXPECT_EQ(Text(data->tmpMoneyGold_EG), std::to_string(1000 + c.value));
    ExpectAtRest(r);
  }
}

TEST_F(GoldRewardTest, CoinsScatterInsideTheDiscThenLandOneByOneOnTheCounter) {
  GoldReward* r = scene;
  ASSERT_GE(r->lstGoldReward.size(), 2u);
  ASSERT_NE(r->GoldTarget, nullptr);
  const Vec2 target = r->GoldTarget->gameObject->GetComponent<RectLayout>()->canvasPosition();
  const std::size_t n = r->lstGoldReward.size();
  std::vector<int> landed(n, -1);
  std::vector<bool> popped(n, false);
  std::vector<float> nearest(n, 1e9f);
  float widest = 0.f;
  r->ShowReward(50);
  for (int f = 1; f <= FramesFor(2.0); ++f) {
    Frame();
    const bool scattering = f < FramesFor(0.02 * n + 0.25);
    for (std::size_t i = 0; i < n; ++i) {
      Transform* c = r->lstGoldReward[i];
      if (c->localScale.x >= 1.f) popped[i] = true;
      if (scattering) widest = std::max(widest, glm::length(Vec2(c->localPosition)));
      if (popped[i] && landed[i] < 0) {
        Vec2 p = c->gameObject->GetComponent<RectLayout>()->canvasPosition();
        nearest[i] = std::min(nearest[i], glm::length(p - target));
        if (c->localScale.x == 0.f) landed[i] = f;
      }
    }
  }
  // radius 200 is the disc's diameter; the scene's ease overshoots by 8 %.
  EXPECT_GT(widest, 10.f);
  EXPECT_LE(widest, 100.f * 1.08f + 0.5f);
  for (std::size_t i = 0; i < n; ++i) {
    SCOPED_TRACE("coin " + std::to_string(i));
    ASSERT_GE(landed[i], 0);
    EXPECT_LT(nearest[i], 90.f) << "flies onto the counter";
    if (i > 0) {
      EXPECT_GE(landed[i] - landed[i - 1], 1);
      EXPECT_LE(landed[i] - landed[i - 1], 2) << "0.025 s apart";
    }
  }
  EXPECT_NEAR(landed[0], FramesFor(0.02 * n + 0.25 + 0.25), 3);
  ExpectAtRest(r);
}

TEST_F(GoldRewardTest, MenuRewardCountsTheMenuLabel) {
  GoldReward* r = MakeReward(4, false);
  SetGold(30);
  data->LoadDataMoney();
  data->tmpMoneyGold_EG->SetText("30");
  r->ShowReward(100);
  Seconds(2.0);
  EXPECT_EQ(Gold(), 130);
  EXPECT_EQ(Text(data->tmpMoneyGold), "130");
  EXPECT_EQ(Text(data->tmpMoneyGold_EG), "30");
}

// Gold on its way is never lost: a reward hidden before its payment pays at once and puts its
// coins back.
TEST_F(GoldRewardTest, RewardHiddenOnItsWayStillPays) {
  struct Case {
    double hideAt;
  } cases[] = {{0.05}, {0.4}, {0.7}};
  for (const Case& c : cases) {
    SCOPED_TRACE("hidden at " + std::to_string(c.hideAt));
    SetGold(0);
    scene->ShowReward(80);
    Seconds(c.hideAt);
    EXPECT_EQ(Gold(), 0);
    scene->gameObject->SetActive(false);
    EXPECT_EQ(Gold(), 80);
    Seconds(1.5);
    EXPECT_EQ(Gold(), 80) << "paid once";
    ExpectAtRest(scene);
  }
}

TEST_F(GoldRewardTest, TwoRewardsInFlightBothPay) {
  SetGold(0);
  scene->ShowReward(100);
  Seconds(0.3);
  scene->ShowReward(25);
  Seconds(3.0);
  EXPECT_EQ(Gold(), 125);
  ExpectAtRest(scene);
}

}  // namespace
