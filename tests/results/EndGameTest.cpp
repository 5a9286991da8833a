// The end-game screen in a small play scene: the derived gold bonus, the timeline of the star
// reveal, count-up and credit after a delay, a run with nothing to reveal, what is saved as the
// screen opens, leaving before the credit, Home and Replay through the play loader, the
// suggestion cards listed once and refreshed (made only around the view in a long catalog), a
// song started from a card, the shakes coming to rest, and the banner.
#include "ResultsTestScene.h"
#include "platform/widgets/RecycledList.h"

using namespace vt;
using namespace resultstest;

namespace {

class EndGameTest : public ::testing::Test, public MiniResultsScene {
 protected:
  void SetUp() override {
    engine_ = std::make_unique<Engine>();
    Build(*engine_);
  }
  void TearDown() override {
    engine_.reset();
    Release();
  }
  float StarAlpha(int i) { return endGame->lstStarOn[static_cast<std::size_t>(i)]->alpha(); }
  std::string Score() { return Text(endGame->txtScore_EG); }
  std::string Bonus() { return Text(endGame->txtGoldPlus); }

  std::unique_ptr<Engine> engine_;
};

TEST(EndGameValues, CountUpTimeAndGoldBonusFollowScoreAndStars) {
  struct Case {
    int score, stars;
    float time;
    int gold;
  } cases[] = {
      {850, 2, 0.425f, 28}, {199, 3, 0.0995f, 31},    {0, 0, 0.f, 0},     {99, 0, 0.0495f, 0},
      {100, 0, 0.05f, 1},   {12345, 1, 6.1725f, 133}, {2000, 3, 1.f, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("score " + std::to_string(c.score) + ", stars " + std::to_string(c.stars));
    EXPECT_FLOAT_EQ(SceneEndGame::TimeUpScore(c.score), c.time);
    EXPECT_EQ(SceneEndGame::GoldPlus(c.score, c.stars), c.gold);
  }
  EXPECT_EQ(SceneEndGame::GoldPlusText(28), "<sprite=0>+28");
}

// Stars start 0.5 s apart after the delay, the count follows the last star, and the bonus is
// credited 0.25 s after the count has ended. Times are frames after the call (2 frames slack:
// waits end on the first frame past their time).
TEST_F(EndGameTest, RevealTimelineAfterTheDelay) {
  struct Case {
    float delay;
    int score, stars;
  } cases[] = {{0.f, 2000, 3}, {1.f, 2000, 3}, {1.f, 850, 2}, {0.f, 199, 3}, {0.f, 1000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("delay " + std::to_string(c.delay) + ", score " + std::to_string(c.score) +
                 ", stars " + std::to_string(c.stars));
    const int before = Gold();
    const int bonus = SceneEndGame::GoldPlus(c.score, c.stars);
    endGame->ShowEndGame(1, c.score, c.stars, c.delay);
    ASSERT_TRUE(endGame->gameObject->activeSelf());
    EXPECT_EQ(Score(), "0");

    int starStart[3] = {-1, -1, -1};
    int countEnd = -1, credit = -1, panelHidden = -1;
    const float total = c.delay + 0.5f * c.stars + SceneEndGame::TimeUpScore(c.score) + 1.f;
    for (int f = 1; f <= FramesFor(total); ++f) {
      Frame();
      for (int i = 0; i < 3; ++i)
        if (starStart[i] < 0 && StarAlpha(i) > 0.f) starStart[i] = f;
      if (countEnd < 0 && Score() == std::to_string(c.score) &&
          Bonus() == SceneEndGame::GoldPlusText(bonus))
        countEnd = f;
      if (panelHidden < 0 && !endGame->PanelActive->activeSelf()) panelHidden = f;
      if (credit < 0 && Gold() == before + bonus && countEnd >= 0) credit = f;
    }
    for (int i = 0; i < 3; ++i) {
      if (i < c.stars) {
        EXPECT_NEAR(starStart[i], FramesFor(c.delay + 0.5 * i), 2) << "star " << i;
      } else {
        EXPECT_EQ(starStart[i], -1) << "star " << i << " is not earned";
      }
    }
    const double countStart = c.delay + 0.5 * c.stars;
    EXPECT_NEAR(countEnd, FramesFor(countStart + SceneEndGame::TimeUpScore(c.score)), 2);
    // PanelActive goes with the first count's end and never comes back.
    if (&c == &cases[0]) {
      EXPECT_EQ(panelHidden, countEnd);
    }
    EXPECT_FALSE(endGame->PanelActive->activeSelf());
    EXPECT_NEAR(credit, FramesFor(countStart + SceneEndGame::TimeUpScore(c.score) + 0.25), 2);
    EXPECT_EQ(Gold(), before + bonus);
    Seconds(0.5);  // the end-game gold label finishes its count
    EXPECT_EQ(Text(data->tmpMoneyGold_EG), std::to_string(before + bonus));

    endGame->ResetEndGame();
    Frame();
  }
}

TEST_F(EndGameTest, EmptyRunCountsToZeroAtOnceAndCreditsNothing) {
  SetGold(70);
  endGame->ShowEndGame(0, 0, 0, 0.f);
  Frames(2);
  EXPECT_EQ(Score(), "0");
  EXPECT_EQ(Bonus(), "<sprite=0>+0");
  EXPECT_FALSE(endGame->PanelActive->activeSelf());
  Seconds(1.5);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(StarAlpha(i), 0.f) << "star " << i;
  EXPECT_EQ(Gold(), 70);
  EXPECT_EQ(Text(data->tmpMoneyGold_EG), "70");
}

TEST_F(EndGameTest, OpeningSavesLastLevelAndBestStarsAndShowsTheSong) {
  SetGold(40);
  struct Step {
    int stars, savedBest;
  } steps[] = {{2, 2}, {1, 2}, {3, 3}, {0, 3}};
  for (const Step& s : steps) {
    endGame->ShowEndGame(2, 100, s.stars, 0.f);
    // Saved as the screen opens, before any reveal.
    EXPECT_EQ(store.GetInt("KEY_LEVEL_SELECTED", -1), 2);
    EXPECT_EQ(store.GetInt("KEY_LEVEL_STAR2", -1), s.savedBest)
        << "after a " << s.stars << "-star run";
    EXPECT_EQ(Text(endGame->txtNameSong), "Night Rider");
    EXPECT_EQ(Text(data->tmpMoneyGold_EG), "40");
    EXPECT_TRUE(data->tmpMoneyGold_EG->gameObject->activeInHierarchy());
    endGame->ResetEndGame();
    Frame();
  }
}

// The reveal belongs to the screen: hiding it before the credit step forfeits the bonus, and
// nothing of the reveal writes to the cleared screen afterwards.
TEST_F(EndGameTest, LeavingBeforeTheCreditForfeitsTheBonus) {
  // 1000 points and 2 stars: count 1.0..1.5 s, credit of 30 gold at 1.75 s.
  struct Case {
    float leaveAt;
    int paid;
  } cases[] = {{0.3f, 0}, {1.2f, 0}, {1.62f, 0}, {2.0f, 30}};
  SetGold(100);
  for (const Case& c : cases) {
    SCOPED_TRACE("leave at " + std::to_string(c.leaveAt));
    const int before = Gold();
    endGame->ShowEndGame(0, 1000, 2, 0.f);
    EXPECT_EQ(store.GetInt("KEY_LEVEL_STAR0", -1), 2) << "stars are saved whatever happens";
    Seconds(c.leaveAt);
    endGame->ResetEndGame();
    EXPECT_FALSE(endGame->gameObject->activeSelf());
    Seconds(3.0);
    EXPECT_EQ(Gold(), before + c.paid);
    EXPECT_EQ(Score(), "0");
    EXPECT_EQ(Bonus(), "0");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(StarAlpha(i), 0.f) << "star " << i;
  }
}

TEST_F(EndGameTest, ShakesAndPunchesComeToRest) {
  endGame->ShowEndGame(0, 500, 3, 0.f);
  const Vec3 rest = endGame->transform().localPosition;
  float moved = 0.f;
  for (int f = 0; f < FramesFor(3.0); ++f) {
    Frame();
    moved = std::max(moved, glm::length(endGame->transform().localPosition - rest));
  }
  EXPECT_GT(moved, 0.05f) << "each landing shakes the screen";
  EXPECT_EQ(endGame->transform().localPosition, rest);
  for (Image* star : endGame->lstStarOn) {
    EXPECT_NEAR(star->transform().localScale.x, 1.f, 1e-4f);
    EXPECT_FLOAT_EQ(star->alpha(), 1.f);
  }
}

TEST_F(EndGameTest, HomeAndReplayLeaveThroughTheLoaderCover) {
  struct Case {
    const char* ref;
    bool menuAfter;
  } cases[] = {{"SceneEndGame.Replay_Click", false}, {"SceneEndGame.Home_Click", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ref);
    RunShown();
    endGame->ShowEndGame(0, 300, 1, 0.f);
    Frames(2);
    ASSERT_TRUE(Click(c.ref));
    EXPECT_TRUE(endGame->gameObject->activeSelf()) << "the screen waits for the cover";
    ASSERT_GE(FramesUntil([&] { return !endGame->gameObject->activeSelf(); }, 60), 0);
    EXPECT_EQ(Score(), "0");
    // The cover over the screen that is left showing is lifted.
    Image* cover = c.menuAfter ? loader->imgLoaderMenu : loader->imgLoaderPlay;
    ASSERT_GE(FramesUntil([&] { return !cover->gameObject->activeSelf(); }, 120), 0);
    EXPECT_EQ(ctx.MENUGAME->activeSelf(), c.menuAfter);
    EXPECT_EQ(ctx.GAMEPLAY->activeSelf(), !c.menuAfter);
  }
}

// The card a script reaches by level id: the name brings that song's row into view.
InfoLevel* CardByName(MiniResultsScene& s, int id) {
  GameObject* o = s.Ref("SceneEndGame.lstInfoLevel[" + std::to_string(id) + "]");
  return o ? o->GetComponent<InfoLevel>() : nullptr;
}

TEST_F(EndGameTest, CardsAreListedOnceInCatalogOrderAndRefreshedOnEachShowing) {
  EXPECT_FALSE(endGame->isLoadDone);
  EXPECT_EQ(Ref("SceneEndGame.lstInfoLevel[0]"), nullptr) << "no list before the first showing";
  endGame->ShowEndGame(0, 100, 2, 0.f);
  ASSERT_TRUE(endGame->isLoadDone);
  Frame();
  // Every song of the catalog has its card, in catalog order (song i in row i), under the list's
  // container.
  auto rowOf = [&](InfoLevel* card) {
    for (const auto& slot : endGame->List->slots())
      if (slot.object == card->gameObject) return slot.row;
    return -1;
  };
  for (std::size_t i = 0; i < DataManager::listLevels.size(); ++i) {
    SCOPED_TRACE("song " + std::to_string(i));
    InfoLevel* card = CardByName(*this, static_cast<int>(i));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->idLevel, static_cast<int>(i));
    EXPECT_EQ(card->NAMESONG->text, DataManager::listLevels[i].nameLevel);
    EXPECT_EQ(card->gameObject->parent(), endGame->Content->gameObject);
    EXPECT_TRUE(card->gameObject->activeInHierarchy());
    EXPECT_EQ(rowOf(card), static_cast<int>(i));
  }
  EXPECT_EQ(Ref("SceneEndGame.lstInfoLevel[4]"), nullptr) << "no song 4 in the catalog";
  // Level 0 is open from the first start; the others offer their unlock buttons.
  EXPECT_TRUE(CardByName(*this, 0)->ButtonPlay->activeSelf());
  EXPECT_EQ(CardByName(*this, 0)->BESTSTAR->text, "<sprite=2>");
  EXPECT_FALSE(Shown("SceneEndGame.lstInfoLevel[1].ButtonPlay"));
  EXPECT_TRUE(Shown("SceneEndGame.lstInfoLevel[1].Button_Gold_EG_Click"));
  EXPECT_TRUE(Shown("SceneEndGame.lstInfoLevel[1].Button_Ads_EG_Click"));
  const std::vector<InfoLevel*> first = endGame->lstInfoLevel;
  const std::size_t children = endGame->Content->childCount();
  const std::string lockedStars = CardByName(*this, 3)->BESTSTAR->text;
  endGame->ResetEndGame();
  Frame();

  // Meanwhile song 1 was unlocked and played elsewhere (the menu).
  data->SetLevel(1);
  data->SetLevel_BestStar(1, 3);
  endGame->ShowEndGame(0, 100, 1, 0.f);
  Frame();
  EXPECT_EQ(endGame->lstInfoLevel, first) << "the same cards, none added";
  EXPECT_EQ(endGame->Content->childCount(), children);
  EXPECT_TRUE(Shown("SceneEndGame.lstInfoLevel[1].ButtonPlay"));
  EXPECT_FALSE(Shown("SceneEndGame.lstInfoLevel[1].ButtonGold"));
  EXPECT_EQ(CardByName(*this, 1)->BESTSTAR->text, "<sprite=3>");
  EXPECT_EQ(CardByName(*this, 0)->BESTSTAR->text, "<sprite=2>") << "best of 2 and 1";
  EXPECT_EQ(CardByName(*this, 3)->BESTSTAR->text, lockedStars)
      << "a locked card keeps its template";
}

// A catalog far longer than the screen: cards exist only around the view and are handed from
// song to song, each showing only its new song; any song is reached by its name, and a song saved
// as played shows its stars wherever its card came from.
TEST_F(EndGameTest, ALongListMakesCardsOnlyAroundTheView) {
  const int songs = 3000;
  for (int k = static_cast<int>(DataManager::listLevels.size()); k < songs; ++k)
    DataManager::listLevels.emplace_back(k, "Song " + std::to_string(k), "Singer", 30.f, k % 3,
                                         1.f);
  for (int k : {1500, 2999}) {
    data->SetLevel(k);
    data->SetLevel_BestStar(k, 3);
  }
  endGame->ShowEndGame(0, 100, 1, 0.f);
  Frame();
  const std::size_t made = endGame->lstInfoLevel.size();
  ASSERT_GT(made, 0u);
  EXPECT_LT(made, 30u) << "a card per row in view and the margin, not per song";
  for (int k : {2999, 1500, 7, 1501, 0, 2998}) {
    SCOPED_TRACE("song " + std::to_string(k));
    InfoLevel* card = CardByName(*this, k);
    ASSERT_NE(card, nullptr);
    Frame();
    EXPECT_EQ(CardByName(*this, k), card) << "stays in view once there";
    EXPECT_EQ(card->idLevel, k);
    EXPECT_EQ(card->NAMESONG->text, DataManager::listLevels[static_cast<std::size_t>(k)].nameLevel);
    const bool open = k == 0 || k == 1500 || k == 2999;
    EXPECT_EQ(card->ButtonPlay->activeSelf(), open);
    EXPECT_EQ(card->ButtonGold->activeSelf(), !open);
    if (k == 1500 || k == 2999) {
      EXPECT_EQ(card->BESTSTAR->text, "<sprite=3>");
    }
    EXPECT_TRUE(card->gameObject->activeInHierarchy());
  }
  EXPECT_LE(endGame->lstInfoLevel.size(), made + 2) << "cards are handed on, not made";
  EXPECT_EQ(Ref("SceneEndGame.lstInfoLevel[3000]"), nullptr);
}

TEST_F(EndGameTest, PlayingACardStartsThatSongFromTheScreen) {
  endGame->ShowEndGame(0, 100, 1, 0.f);
  Frames(2);
  ASSERT_TRUE(Click("SceneEndGame.lstInfoLevel[0].Button_Play_EG_Click"));
  ASSERT_GE(FramesUntil([&] { return !endGame->gameObject->activeSelf(); }, 60), 0);
  EXPECT_TRUE(loader->imgLoaderPlay->gameObject->activeSelf()) << "the run is being prepared";
}

class EndGameAdsTest : public EndGameTest {
 protected:
  void SetUp() override {
    engine_ = std::make_unique<Engine>();
    Build(*engine_, true);
  }
};

// The banner comes with the screen and goes with Home or Replay; a song started from a card
// keeps it into the run.
TEST_F(EndGameAdsTest, BannerShowsWithTheScreenAndHidesOnHomeOrReplay) {
  struct Case {
    const char* ref;
    bool bannerAfter;
  } cases[] = {{"SceneEndGame.Home_Click", false},
               {"SceneEndGame.Replay_Click", false},
               {"SceneEndGame.lstInfoLevel[0].Button_Play_EG_Click", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ref);
    RunShown();
    EXPECT_FALSE(BannerShown());
    endGame->ShowEndGame(0, 100, 1, 0.f);
    EXPECT_TRUE(BannerShown());
    Frames(2);
    ASSERT_TRUE(Click(c.ref));
    ASSERT_GE(FramesUntil([&] { return !endGame->gameObject->activeSelf(); }, 60), 0);
    EXPECT_EQ(BannerShown(), c.bannerAfter);
    ads->Hide_Banner();
    Seconds(1.0);
  }
}

}  // namespace
