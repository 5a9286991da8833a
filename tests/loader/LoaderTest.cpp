// The play loader: the two starts, the local and downloaded bars and labels, the finish, the
// restart, home and back after a failed download, in the small play scene of LoaderTestScene.h.
#include "LoaderTestScene.h"

using namespace vt;
using namespace loadertest;

namespace {

class LoaderTest : public ::testing::Test, public MiniPlayScene {
 protected:
  void SetUp() override {
    ownEngine = std::make_unique<Engine>();
    Build(*ownEngine);
    ASSERT_TRUE(loader);
    ASSERT_TRUE(music);
  }
  void TearDown() override {
    ownEngine.reset();
    Release();
  }
  std::unique_ptr<Engine> ownEngine;
};

TEST_F(LoaderTest, SceneStartsWithTheMenuCoveredAndTheIconAtTheBarsLeftEnd) {
  EXPECT_TRUE(ctx.MENUGAME->activeSelf());
  EXPECT_FALSE(ctx.GAMEPLAY->activeSelf());
  EXPECT_TRUE(loader->imgLoaderMenu->gameObject->activeInHierarchy());
  EXPECT_FLOAT_EQ(loader->imgLoaderMenu->alpha(), 1.f);
  EXPECT_FLOAT_EQ(loader->cgSceneLoad->alpha, 0.f);
  EXPECT_GT(loader->xPosCarLoad, 0.f);
  EXPECT_FLOAT_EQ(loader->CarLoading->localPosition.x, -loader->xPosCarLoad);
  // The back button belongs to the loading screen.
  EXPECT_EQ(bundler->ButtonBack->parent(), loader->cgSceneLoad->gameObject);

  loader->LoadOpenDone();
  Frames(29);
  EXPECT_TRUE(loader->imgLoaderMenu->gameObject->activeSelf());
  Frames(2);
  EXPECT_FALSE(loader->imgLoaderMenu->gameObject->activeSelf());
}

TEST_F(LoaderTest, StartFromTheMenuSetsTheTipAndSongInfoAndTheEndGameStartKeepsTheTip) {
  loader->LoadToPlay(1);
  EXPECT_EQ(loader->txtTips->text, "Avoid the Red Obstacles...");
  EXPECT_EQ(loader->txtAvatar->text, "<sprite=1>");
  EXPECT_EQ(loader->txtInfoSong->text, "Tunnel Vision\n<size=20><color=#905cba>Far Signal");
  ASSERT_TRUE(loader->txtAvatar->spriteSet);
  EXPECT_GE(loader->txtAvatar->spriteSet->count(), 3);

  loader->txtTips->SetText("Swipe to steer");
  loader->LoadToPlay_EG(2);
  EXPECT_EQ(loader->txtTips->text, "Swipe to steer");
  EXPECT_EQ(loader->txtAvatar->text, "<sprite=2>");
  EXPECT_EQ(loader->txtInfoSong->text, "Night Rider\n<size=20><color=#905cba>Chromatic");
  EXPECT_TRUE(loader->imgLoaderPlay->gameObject->activeSelf());
  EXPECT_FLOAT_EQ(loader->imgLoaderPlay->alpha(), 0.f);  // it fades in from transparent

  loader->LoadToPlay(0);
  EXPECT_EQ(loader->txtTips->text, "Avoid the Red Obstacles...");
}

TEST_F(LoaderTest, LocalLevelCountsLoadingUpToEightyInAboutASecondThenFinishes) {
  loader->LoadToPlay(0);
  ASSERT_TRUE(FramesUntil([&] { return ctx.GAMEPLAY->activeSelf(); }));
  // The cover took its 0.25 s; the groups switched in one step.
  EXPECT_NEAR(frame, 1 + 15, 1);
  EXPECT_FALSE(ctx.MENUGAME->activeSelf());
  EXPECT_TRUE(loader->isLoadLocal);
  EXPECT_EQ(bundler->lastSource, AssetBundler::Source::BuiltIn);
  const int start = frame;

  int last = -1, at80 = -1;
  while (!Complete() && frame - start < 300) {
    int n = PercentAfter(LoadingText(), "Loading ");
    if (n >= 0) {
      EXPECT_GE(n, last);
      if (last < 80 && n >= 80 && at80 < 0) {
        EXPECT_EQ(n, 80);
        at80 = frame - start;
      }
      last = n;
    }
    Frame();
  }
  ASSERT_TRUE(Complete());
  EXPECT_NEAR(at80, 60, 2);
  // At least the 1 s local animation, then the 0.5 s finish.
  EXPECT_NEAR(frame - start, 90, 2);
  EXPECT_EQ(loader->numLoadDone, 1);
  EXPECT_FLOAT_EQ(loader->BarLoading->fillAmount, 1.f);
  EXPECT_FLOAT_EQ(loader->CarLoading->localPosition.x, loader->xPosCarLoad);
}

TEST_F(LoaderTest, DownloadNeverShowsMoreThanEightyAndFinishesWithoutTheWait) {
  std::string body = LevelFile(1);
  TestResponse held;
  held.body = body;
  held.holdAfter = body.size() / 2;
  server.Route("/datalevel_1", held);

  loader->LoadToPlay(1);
  bool released = false;
  int maxShown = -1, doneAt = -1;
  for (int i = 0; i < 3000 && !bundler->isLoadDone; ++i) {
    Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int n = PercentAfter(LoadingText(), "Downloading ");
    if (!bundler->isLoadDone && n >= 0) {
      EXPECT_LE(n, 80) << LoadingText();
      maxShown = std::max(maxShown, n);
      // Half the body is in: the bar shows about 40 of 80, then the rest may come.
      if (!released && n >= 30) {
        EXPECT_LE(n, 50);
        server.Release();
        released = true;
      }
    }
    if (bundler->isLoadDone) doneAt = frame;
  }
  ASSERT_TRUE(released) << "no download progress was shown";
  ASSERT_GE(doneAt, 0);
  EXPECT_EQ(bundler->lastSource, AssetBundler::Source::Download);
  EXPECT_FALSE(loader->isLoadLocal);

  ASSERT_TRUE(FramesUntil([&] { return Complete(); }, 200));
  // Only the 0.5 s finish of the bar, no 1 s wait.
  EXPECT_LE(frame - doneAt, 33);
  EXPECT_TRUE(folder->Exists("datalevel_1"));
  EXPECT_EQ(loader->numLoadDone, 1);
}

TEST_F(LoaderTest, CompleteShowsFromTheFullBarUntilTheLoadingScreenHasFaded) {
  loader->LoadToPlay(0);
  ASSERT_TRUE(FramesUntil([&] { return Complete(); }));
  EXPECT_FLOAT_EQ(loader->BarLoading->fillAmount, 1.f);
  int fading = 0;
  while (loader->cgSceneLoad->alpha > 0.f && fading < 100) {
    EXPECT_EQ(LoadingText(), "Complete!");
    Frame();
    ++fading;
  }
  EXPECT_NEAR(fading, 15, 2);
  EXPECT_EQ(LoadingText(), "Complete!");
  // Then the gameplay cover fades and goes; the start button waits.
  ASSERT_TRUE(FramesUntil([&] { return !loader->imgLoaderPlay->gameObject->activeSelf(); }, 30));
  EXPECT_FLOAT_EQ(loader->imgLoaderPlay->alpha(), 0.f);
  EXPECT_TRUE(ctx.GAMEPLAY->activeSelf());
  // The menu cover stays opaque inside the hidden menu until the next return.
  EXPECT_FALSE(ctx.MENUGAME->activeSelf());
  EXPECT_TRUE(loader->imgLoaderMenu->gameObject->activeSelf());
  EXPECT_FLOAT_EQ(loader->imgLoaderMenu->alpha(), 1.f);
  // The menu music faded out when the preparation began.
  EXPECT_FALSE(music->aSource->IsPlaying());
}

TEST_F(LoaderTest, RestartShowsOnlyTwoFifthsOfASecondOfCover) {
  ASSERT_TRUE(FinishLocalLoad());
  loader->RestartGame();
  int covered = 0;
  for (int i = 0; i < 60; ++i) {
    Frame();
    if (loader->imgLoaderPlay->gameObject->activeSelf()) ++covered;
    EXPECT_FLOAT_EQ(loader->cgSceneLoad->alpha, 0.f);
    EXPECT_FLOAT_EQ(loader->BarLoading->fillAmount, 1.f);
  }
  EXPECT_NEAR(covered, 24, 1);
  EXPECT_EQ(loader->numLoadDone, 1);  // nothing loaded again
  EXPECT_TRUE(ctx.GAMEPLAY->activeSelf());
}

TEST_F(LoaderTest, HomeReturnsToTheMenuAndCountsOneReturnForTheRatingPopup) {
  ASSERT_TRUE(FinishLocalLoad());
  store.SetInt("KEY_RATE_SHOW", 4);
  store.SetInt("KEY_RATE_COUNT", 1);
  loader->EndGame_BackMenu();
  Frames(11);  // the gameplay cover is still coming in
  EXPECT_TRUE(ctx.GAMEPLAY->activeSelf());
  EXPECT_EQ(RateCount(), 1);
  Frames(20);
  ExpectMenuShown();
  EXPECT_EQ(RateCount(), 2);
  EXPECT_LT(music->aSource->time(), 0.5);  // the preview from the clip's start
}

TEST_F(LoaderTest, BackAfterAFailedDownloadCountsOneReturnAndTheNextLoadIsPreparedOnce) {
  // Nothing is routed: the content server answers 404.
  loader->LoadToPlay(1);
  ASSERT_TRUE(FramesUntil([&] { return bundler->ButtonBack->activeSelf(); }));
  EXPECT_EQ(loader->txtTips->text, "CONNECTION ERROR!");
  EXPECT_FLOAT_EQ(loader->cgSceneLoad->alpha, 1.f);
  EXPECT_EQ(loader->numLoadDone, 0);

  store.SetInt("KEY_RATE_SHOW", 4);
  store.SetInt("KEY_RATE_COUNT", 0);
  bundler->ButtonBackMenu();  // what the back button does
  Frames(15);
  ExpectMenuShown();
  EXPECT_EQ(RateCount(), 1);
  EXPECT_FALSE(bundler->ButtonBack->activeSelf());

  loader->LoadToPlay(0);
  ASSERT_TRUE(FramesUntil([&] { return !loader->imgLoaderPlay->gameObject->activeSelf(); }));
  Frames(120);
  EXPECT_EQ(loader->numLoadDone, 1);
  EXPECT_FLOAT_EQ(loader->cgSceneLoad->alpha, 0.f);
}

TEST_F(LoaderTest, ACrawlingDownloadEndsOnTheBackButton) {
  // The level file comes a byte at a time: never silent, never finished. A short speed window
  // stands in for the real 20 s one.
  HttpOptions options;
  options.minBytesPerSecond = 2048;
  options.minSpeedWindowMs = 300;
  // The scene's pump keeps polling the first client, which stays alive; the download polls its
  // own.
  std::unique_ptr<HttpClient> first = std::move(http);
  http = std::make_unique<HttpClient>(options);
  Services::http = http.get();
  TestResponse crawl;
  crawl.body = LevelFile(1);
  crawl.trickleBytes = 1;
  crawl.trickleGapMs = 20;
  server.Route("/datalevel_1", crawl);
  loader->LoadToPlay(1);
  ASSERT_TRUE(FramesUntil([&] { return bundler->ButtonBack->activeSelf(); }, 3000));
  EXPECT_EQ(loader->txtTips->text, "CONNECTION ERROR!");
  EXPECT_FALSE(folder->Exists("datalevel_1"));
  bundler->ButtonBackMenu();
  Frames(15);
  ExpectMenuShown();
}

TEST_F(LoaderTest, ALevelWhoseChartCannotGiveARunEndsOnTheBackButton) {
  DataManager::listLevels[0].timesong = 0.f;  // the spawner refuses a run without a length
  loader->LoadToPlay(0);
  ASSERT_TRUE(FramesUntil([&] { return bundler->ButtonBack->activeSelf(); }, 120));
  EXPECT_EQ(loader->txtTips->text, "CONNECTION ERROR!");
  Frames(120);
  EXPECT_EQ(loader->numLoadDone, 0);
  bundler->ButtonBackMenu();
  Frames(15);
  ExpectMenuShown();
}

TEST_F(LoaderTest, DownloadProgressFillsFourFifthsAtMostWithTheIconAtTheFillsEnd) {
  struct Case {
    float per, fill;
  };
  const Case cases[] = {{0.f, 0.f}, {0.5f, 0.4f}, {1.f, 0.8f}, {1.7f, 0.8f}, {-1.f, 0.f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.per);
    loader->LoadBarServerPer(c.per);
    EXPECT_FLOAT_EQ(loader->BarLoading->fillAmount, c.fill);
    EXPECT_NEAR(loader->CarLoading->localPosition.x, loader->xPosCarLoad * (2.f * c.fill - 1.f),
                1e-3);
    EXPECT_EQ(loader->textLoad, "Downloading ");
    EXPECT_EQ(loader->fillAmountBar(), c.fill >= 0.8f);
  }
  Frame();
  EXPECT_EQ(LoadingText(), "Downloading 0%");
  EXPECT_EQ(loader->PercentText(0.999f), "Downloading 99%");
}

}  // namespace
