// The song menu and its cards on the real scene builders: the list built at boot, the tabs and
// their merge-pass filter, favourites kept in catalog order, the tag badges, the lock state
// deciding the buttons and the best stars, the gold unlock at the price boundary, the ad
// unlock's callbacks, the end-game twin of a card, the refresh after a run, and the glass shine.
// Catalog of the fixture: tag of song k is k % 3 (0 none, 1 new, 2 hot); song 0 is unlocked.
#include <algorithm>

#include "menu/MenuTestScene.h"
#include "platform/engine/Transform.h"
#include "platform/widgets/RectLayout.h"
#include "platform/widgets/ScrollList.h"
#include "scene/SongCard.h"
#include "ui/GlassButton.h"

using namespace menutest;

namespace {

const std::vector<int> kAll = {0, 1, 2, 3, 4, 5, 6, 7, 8};

std::string Tag(int n) { return "<sprite=" + std::to_string(n) + ">"; }

}  // namespace

TEST(MenuList, OneCardPerSongInCatalogOrderWithTheIdListsAscending) {
  MenuScene s(9, [](vt::KeyValueStore& prefs) {
    prefs.SetInt("KEY_LEVEL_FAV8", 1);
    prefs.SetInt("KEY_LEVEL_FAV3", 1);
  });
  ASSERT_TRUE(s.menu->isLoadDone);
  ASSERT_EQ(s.menu->songCount(), 9);
  for (int k = 0; k < 9; ++k) {
    ASSERT_NE(s.Card(k), nullptr);
    EXPECT_EQ(s.Card(k)->idLevel, k);
    EXPECT_EQ(s.Ref("GameMenuManager.lstLevel[" + std::to_string(k) + "]"), s.Card(k)->gameObject);
    EXPECT_EQ(s.Card(k)->gameObject->parent(), s.menu->Content->gameObject);
    EXPECT_EQ(s.Text("GameMenuManager.lstInfoLevel[" + std::to_string(k) + "].NAMESONG"),
              "Song " + std::to_string(k));
    EXPECT_EQ(s.Text("GameMenuManager.lstInfoLevel[" + std::to_string(k) + "].HEAD"), Tag(k));
  }
  EXPECT_EQ(s.Text("GameMenuManager.lstInfoLevel[4].SINGER"), "Band");
  EXPECT_EQ(s.menu->lstLevelNew, (std::vector<std::int32_t>{1, 4, 7}));
  EXPECT_EQ(s.menu->lstLevelHot, (std::vector<std::int32_t>{2, 5, 8}));
  EXPECT_EQ(s.menu->lstLevelFavorite, (std::vector<std::int32_t>{3, 8}));
  EXPECT_EQ(s.Shown(), kAll);
  EXPECT_TRUE(s.Active("GameMenuManager.lstFrameOn[0]"));
  for (int i = 1; i < 4; ++i)
    EXPECT_FALSE(s.Active("GameMenuManager.lstFrameOn[" + std::to_string(i) + "]"));
}

TEST(MenuList, AnEmptyCatalogGivesAnEmptyListThatIsDone) {
  MenuScene s(0);
  EXPECT_TRUE(s.menu->isLoadDone);
  EXPECT_EQ(s.menu->songCount(), 0);
  EXPECT_TRUE(s.menu->Cards().empty());
  EXPECT_EQ(s.Ref("GameMenuManager.lstInfoLevel[0]"), nullptr);
  s.menu->ButtonMenuTop(1);
  EXPECT_TRUE(s.Shown().empty());
}

TEST(MenuTabs, EachTabShowsItsListAndMovesTheHighlight) {
  MenuScene s;
  struct Case {
    int tab;
    std::vector<int> shown;
    bool fav;
  };
  // The favourites tab is empty on a fresh install.
  const Case cases[] = {{1, {1, 4, 7}, false},
                        {2, {2, 5, 8}, false},
                        {3, {}, true},
                        {0, kAll, false},
                        {2, {2, 5, 8}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("tab " + std::to_string(c.tab));
    int before = s.Sounds();
    vt::Log::Drain();
    ASSERT_TRUE(s.Click("GameMenuManager.ButtonMenuTop(" + std::to_string(c.tab) + ")"));
    EXPECT_EQ(s.Sounds(), before + 1);
    EXPECT_EQ(s.menu->idMenuToped, c.tab);
    EXPECT_EQ(s.menu->isShowFAV, c.fav);
    EXPECT_EQ(s.Shown(), c.shown);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(s.menu->lstFrameOn[i]->activeSelf(), i == c.tab) << "frame " << i;
    auto log = vt::Log::Drain();
    if (c.tab != 0)
      EXPECT_TRUE(LogHasLine(log, "lstLevelOther: " + std::to_string(c.shown.size())));
    else
      EXPECT_FALSE(contentkit::LogHas(log, "lstLevelOther"));
  }
}

TEST(MenuTabs, TheCurrentTabPressedAgainDoesNothing) {
  MenuScene s;
  s.menu->ButtonMenuTop(2);
  // Drop one row by hand: a second press of the current tab must not redo the filter.
  s.menu->lstShown.erase(s.menu->lstShown.begin() + 1);
  int before = s.Sounds();
  vt::Log::Drain();
  ASSERT_TRUE(s.Click("GameMenuManager.ButtonMenuTop(2)"));
  s.menu->ButtonMenuTop(2);
  EXPECT_EQ(s.Sounds(), before);
  EXPECT_TRUE(vt::Log::Drain().empty());
  EXPECT_EQ(s.Shown(), (std::vector<int>{2, 8}));
  EXPECT_TRUE(s.menu->lstFrameOn[2]->activeSelf());
  // And the all-songs tab at start is current too.
  MenuScene fresh;
  int sounds = fresh.Sounds();
  fresh.menu->ButtonMenuTop(0);
  EXPECT_EQ(fresh.Sounds(), sounds);
}

TEST(MenuTabs, AnEmptyTabHidesEveryCardAndLogsZero) {
  MenuScene s;  // no favourites yet
  vt::Log::Drain();
  s.menu->ButtonMenuTop(3);
  EXPECT_TRUE(LogHasLine(vt::Log::Drain(), "lstLevelOther: 0"));
  EXPECT_TRUE(s.Shown().empty());
}

TEST(MenuTabs, TheMergePassShowsOnlyIdsBelowTheCardCount) {
  MenuScene s(4);
  s.menu->ShowLevelOther({1, 3, 7, 12});
  EXPECT_EQ(s.Shown(), (std::vector<int>{1, 3}));
}

TEST(MenuFavourites, MarkedInAnyOrderTheyShowInCatalogOrder) {
  MenuScene s;
  for (int id : {7, 2, 5}) s.Card(id)->ButtonFAV_Click();
  EXPECT_EQ(s.menu->lstLevelFavorite, (std::vector<std::int32_t>{2, 5, 7}));
  // Marking on the all-songs tab changes no visibility.
  EXPECT_EQ(s.Shown(), kAll);
  for (int id : {7, 2, 5}) {
    EXPECT_EQ(s.Pref("KEY_LEVEL_FAV" + std::to_string(id)), 1);
    EXPECT_EQ(s.Text("GameMenuManager.lstInfoLevel[" + std::to_string(id) + "].FAV"), Tag(1));
  }
  s.menu->ButtonMenuTop(3);
  EXPECT_EQ(s.Shown(), (std::vector<int>{2, 5, 7}));
}

TEST(MenuFavourites, UnmarkingOnTheFavouritesTabHidesTheCardAtOnce) {
  MenuScene s(9, [](vt::KeyValueStore& prefs) {
    for (int id : {2, 5, 7}) prefs.SetInt("KEY_LEVEL_FAV" + std::to_string(id), 1);
  });
  s.menu->ButtonMenuTop(3);
  ASSERT_EQ(s.Shown(), (std::vector<int>{2, 5, 7}));
  ASSERT_TRUE(s.Click("GameMenuManager.lstInfoLevel[5].ButtonFAV_Click"));
  EXPECT_EQ(s.Shown(), (std::vector<int>{2, 7}));
  EXPECT_EQ(s.menu->lstLevelFavorite, (std::vector<std::int32_t>{2, 7}));
  EXPECT_EQ(s.Pref("KEY_LEVEL_FAV5"), 0);
  // Marking on the favourites tab leaves the (hidden) card hidden until the tab is opened again.
  s.Card(4)->ButtonFAV_Click();
  EXPECT_EQ(s.Shown(), (std::vector<int>{2, 7}));
  s.menu->ButtonMenuTop(0);
  s.menu->ButtonMenuTop(3);
  EXPECT_EQ(s.Shown(), (std::vector<int>{2, 4, 7}));
  // Unmarking on another tab hides nothing.
  s.menu->ButtonMenuTop(0);
  s.Card(2)->ButtonFAV_Click();
  EXPECT_EQ(s.Shown(), kAll);
}

TEST(MenuFavourites, TogglingTwiceRestoresTheSavedZero) {
  MenuScene s;
  int before = s.Sounds();
  s.Card(3)->ButtonFAV_Click();
  EXPECT_TRUE(s.Card(3)->isFav);
  EXPECT_EQ(s.Pref("KEY_LEVEL_FAV3"), 1);
  s.Card(3)->ButtonFAV_Click();
  EXPECT_EQ(s.Sounds(), before + 2);
  EXPECT_FALSE(s.Card(3)->isFav);
  EXPECT_EQ(s.Card(3)->iFav, 0);
  EXPECT_EQ(s.Pref("KEY_LEVEL_FAV3"), 0);
  EXPECT_TRUE(s.menu->lstLevelFavorite.empty());
  EXPECT_EQ(s.Text("GameMenuManager.lstInfoLevel[3].FAV"), Tag(0));
}

TEST(MenuFavourites, AnAlreadyListedIdIsNotListedTwice) {
  MenuScene s;
  s.menu->ChangeFav(4, true, nullptr);
  s.menu->ChangeFav(4, true, nullptr);
  s.menu->ChangeFav(6, true, nullptr);
  EXPECT_EQ(s.menu->lstLevelFavorite, (std::vector<std::int32_t>{4, 6}));
  s.menu->ButtonMenuTop(3);
  EXPECT_EQ(s.Shown(), (std::vector<int>{4, 6}));
}

TEST(SongCard, TheTagDecidesTheBadge) {
  MenuScene s;
  s.Frame();  // the untagged cards' badge objects go at the end of a frame
  for (int k = 0; k < 9; ++k) {
    SCOPED_TRACE("song " + std::to_string(k));
    const std::string ref = "GameMenuManager.lstInfoLevel[" + std::to_string(k) + "].STATUS";
    switch (k % 3) {
      case 0:
        EXPECT_FALSE(s.Active(ref));
        EXPECT_FALSE(s.Card(k)->STATUS->gameObject->activeSelf());
        break;
      case 1:
        EXPECT_EQ(s.Text(ref), Tag(0));  // new
        break;
      default:
        EXPECT_EQ(s.Text(ref), Tag(1));  // hot
        break;
    }
  }
}

TEST(SongCard, TheLockStateDecidesTheButtons) {
  MenuScene s(4, [](vt::KeyValueStore& prefs) { prefs.SetInt("KEY_LEVEL2", 1); });
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE("song " + std::to_string(k));
    bool unlocked = k == 0 || k == 2;
    InfoLevel* c = s.Card(k);
    EXPECT_EQ(c->ButtonPlay->activeSelf(), unlocked);
    EXPECT_EQ(c->ButtonAds->activeSelf(), !unlocked);
    EXPECT_EQ(c->ButtonGold->activeSelf(), !unlocked);
    EXPECT_EQ(c->LockMark->activeSelf(), !unlocked);
  }
  // What the player can press, through the pointer.
  EXPECT_TRUE(s.Clickable("GameMenuManager.lstInfoLevel[0].Button_Play_Click"));
  EXPECT_FALSE(s.Clickable("GameMenuManager.lstInfoLevel[0].Button_Gold_Click"));
  EXPECT_TRUE(s.Clickable("GameMenuManager.lstInfoLevel[1].Button_Gold_Click"));
  EXPECT_TRUE(s.Clickable("GameMenuManager.lstInfoLevel[1].Button_Ads_Click"));
  EXPECT_FALSE(s.Clickable("GameMenuManager.lstInfoLevel[1].ButtonPlay"));
}

TEST(SongCard, ALockedCardNeverWritesItsBestStars) {
  MenuScene s(4, [](vt::KeyValueStore& prefs) {
    prefs.SetInt("KEY_LEVEL_STAR0", 2);
    prefs.SetInt("KEY_LEVEL_STAR3", 3);  // stars saved for a song that is still locked
  });
  const std::string locked = s.Text("GameMenuManager.lstInfoLevel[3].BESTSTAR");
  EXPECT_EQ(s.Text("GameMenuManager.lstInfoLevel[0].BESTSTAR"), Tag(2));
  EXPECT_EQ(locked, Tag(4));  // the template's locked picture
  EXPECT_EQ(s.Text("GameMenuManager.lstInfoLevel[1].BESTSTAR"), locked);
  s.menu->ReloadMenu();
  s.Card(3)->ReloadLevel();
  EXPECT_EQ(s.Text("GameMenuManager.lstInfoLevel[3].BESTSTAR"), locked);
  // The unlock itself shows the saved stars at once: an unlocked card never keeps the locked
  // picture beside its Play button, with or without a refresh.
  s.SetPref("KEY_MONEY_GOLD", 500);
  s.Card(3)->Button_Gold_Click();
  EXPECT_EQ(s.Text("GameMenuManager.lstInfoLevel[3].BESTSTAR"), Tag(3));
  s.menu->ReloadMenu();
  EXPECT_EQ(s.Text("GameMenuManager.lstInfoLevel[3].BESTSTAR"), Tag(3));
}

TEST(SongCard, GoldUnlockAtTheBoundary) {
  struct Case {
    int gold;
    bool unlocks;
    int goldAfter;
  };
  for (const Case& c : {Case{499, false, 499}, Case{500, true, 0}, Case{1234, true, 734}}) {
    SCOPED_TRACE("gold " + std::to_string(c.gold));
    MenuScene s(4, [&c](vt::KeyValueStore& prefs) { prefs.SetInt("KEY_MONEY_GOLD", c.gold); });
    int before = s.Sounds();
    ASSERT_TRUE(s.Click("GameMenuManager.lstInfoLevel[2].Button_Gold_Click"));
    EXPECT_EQ(s.Sounds(), before + 1);  // the not-enough-gold sound, or the gold-spent sound
    EXPECT_EQ(s.Pref("KEY_MONEY_GOLD"), c.goldAfter);
    EXPECT_EQ(s.Pref("KEY_LEVEL2"), c.unlocks ? 1 : 0);
    EXPECT_EQ(s.Card(2)->ButtonPlay->activeSelf(), c.unlocks);
    EXPECT_EQ(s.Card(2)->ButtonGold->activeSelf(), !c.unlocks);
    EXPECT_EQ(s.Card(2)->ButtonAds->activeSelf(), !c.unlocks);
    // The song starts from the menu at once, or nothing starts.
    EXPECT_EQ(s.Tip(), c.unlocks ? "Avoid the Red Obstacles..." : "");
    if (c.unlocks) {
      s.Seconds(0.4f);
      EXPECT_TRUE(s.ctx.GAMEPLAY->activeSelf());
      EXPECT_FALSE(s.ctx.MENUGAME->activeSelf());
    }
  }
}

TEST(SongCard, PlayStartsTheSongFromTheMenu) {
  MenuScene s(3);
  int before = s.Sounds();
  ASSERT_TRUE(s.Click("GameMenuManager.lstInfoLevel[0].Button_Play_Click"));
  EXPECT_EQ(s.Sounds(), before + 1);
  EXPECT_EQ(s.Tip(), "Avoid the Red Obstacles...");
  EXPECT_EQ(s.Text("Loader.txtAvatar"), Tag(0));
  s.Seconds(0.4f);
  EXPECT_TRUE(s.ctx.GAMEPLAY->activeSelf());
}

TEST(SongCard, TheAdCallbackUnlocksAndStartsTheSong) {
  MenuScene s(4);
  s.Card(3)->AdsDone_Unlock();
  EXPECT_EQ(s.Pref("KEY_LEVEL3"), 1);
  EXPECT_TRUE(s.Card(3)->ButtonPlay->activeSelf());
  EXPECT_FALSE(s.Card(3)->ButtonAds->activeSelf());
  EXPECT_EQ(s.Tip(), "Avoid the Red Obstacles...");
  EXPECT_EQ(s.Pref("KEY_MONEY_GOLD"), 0);  // an ad costs no gold
}

TEST(SongCard, WithNoAdReadyTheAdButtonUnlocksNothing) {
  MenuScene s(4);
  ASSERT_NE(AdsManager::instance, nullptr);
  s.Card(2)->Button_Ads_Click();
  s.Frame(3);
  EXPECT_TRUE(AdsManager::instance->ConnectFail_Menu->activeSelf());
  EXPECT_EQ(s.Pref("KEY_LEVEL2"), 0);
  EXPECT_FALSE(s.Card(2)->ButtonPlay->activeSelf());
  EXPECT_EQ(s.Tip(), "");
}

// The ad manager's development switch grants every reward at once, through the same per-frame
// dispatch that a watched ad goes through.
TEST(SongCard, AnEarnedAdRewardReachesTheCardThatAsked) {
  MenuScene s(4);
  AdsManager* ads = AdsManager::instance;
  ads->isCoding = true;
  ads->gameObject->SetActive(true);
  ASSERT_TRUE(s.Click("GameMenuManager.lstInfoLevel[3].Button_Ads_Click"));
  s.Frame(3);
  EXPECT_EQ(s.Pref("KEY_LEVEL3"), 1);
  EXPECT_TRUE(s.Card(3)->ButtonPlay->activeSelf());
  EXPECT_EQ(s.Tip(), "Avoid the Red Obstacles...");
  EXPECT_EQ(s.Pref("KEY_LEVEL2"), 0);
}

TEST(MenuGold, TheGoldForAdButtonPaysOneHundredThroughTheCoins) {
  MenuScene s(2, [](vt::KeyValueStore& prefs) { prefs.SetInt("KEY_MONEY_GOLD", 40); });
  AdsManager* ads = AdsManager::instance;
  ads->isCoding = true;
  ads->gameObject->SetActive(true);
  ASSERT_TRUE(s.Click("GameMenuManager.ButtonAds_GoldMenu"));
  s.Frame(3);
  EXPECT_TRUE(s.Active("GameMenuManager.GoldReward"));
  EXPECT_EQ(s.Pref("KEY_MONEY_GOLD"), 40);  // paid when the last coin lands
  s.Seconds(2.f);
  EXPECT_EQ(s.Pref("KEY_MONEY_GOLD"), 140);
  EXPECT_EQ(s.Text("DataManager.tmpMoneyGold"), "140");
  EXPECT_FALSE(s.Active("GameMenuManager.GoldReward"));
}

TEST(SongCard, UnlockFromAnEndGameCardLeavesTheMenuCardLockedUntilTheRefresh) {
  MenuScene s(4, [](vt::KeyValueStore& prefs) {
    prefs.SetInt("KEY_MONEY_GOLD", 500);
    prefs.SetInt("KEY_LEVEL_STAR2", 1);
  });
  vt::GameObject* egObj = BuildSongCard(s.ctx, s.ctx.overlayCanvas, true);
  auto* eg = egObj->GetComponent<InfoLevel>();
  ASSERT_NE(eg, nullptr);
  EXPECT_EQ(eg->FAV, nullptr);  // no favourite toggle on the end-game card
  egObj->transform.SetLocalEulerAngles(vt::Vec3(0.f, 0.f, 30.f));
  eg->GetDataLevel_EG(2);
  EXPECT_EQ(eg->NAMESONG->text, "Song 2");
  EXPECT_EQ(eg->HEAD->text, Tag(2));
  EXPECT_FALSE(eg->ButtonPlay->activeSelf());
  s.Frame();
  EXPECT_NEAR(egObj->transform.localEulerAngles().z, 0.f, 1e-3f);  // reset by a zero-length turn

  eg->Button_Gold_EG_Click();
  EXPECT_EQ(s.Pref("KEY_LEVEL2"), 1);
  EXPECT_EQ(s.Pref("KEY_MONEY_GOLD"), 0);
  EXPECT_TRUE(eg->ButtonPlay->activeSelf());
  EXPECT_EQ(s.Tip(), "");  // started from the end-game screen: the tip stays
  EXPECT_TRUE(s.Ref("Loader.imgLoaderPlay")->activeSelf());
  // The menu's card of the same song is still locked...
  InfoLevel* menuCard = s.Card(2);
  EXPECT_FALSE(menuCard->ButtonPlay->activeSelf());
  EXPECT_TRUE(menuCard->ButtonGold->activeSelf());
  EXPECT_EQ(menuCard->BESTSTAR->text, Tag(4));
  // ...until the player comes back to the menu.
  s.menu->ReloadMenu();
  EXPECT_TRUE(menuCard->ButtonPlay->activeSelf());
  EXPECT_FALSE(menuCard->ButtonGold->activeSelf());
  EXPECT_EQ(menuCard->BESTSTAR->text, Tag(1));
}

TEST(MenuReload, KeepsTheTabAndRefreshesOnlyTheCards) {
  MenuScene s(9);
  s.menu->ButtonMenuTop(2);
  s.SetPref("KEY_LEVEL5", 1);
  s.SetPref("KEY_LEVEL_STAR5", 3);
  s.ctx.menuObject->SetActive(false);
  s.menu->ReloadMenu();
  EXPECT_TRUE(s.ctx.menuObject->activeSelf());
  EXPECT_EQ(s.menu->idMenuToped, 2);
  EXPECT_TRUE(s.menu->lstFrameOn[2]->activeSelf());
  EXPECT_EQ(s.Shown(), (std::vector<int>{2, 5, 8}));
  EXPECT_TRUE(s.Card(5)->ButtonPlay->activeSelf());
  EXPECT_EQ(s.Card(5)->BESTSTAR->text, Tag(3));
}

TEST(MenuList, TheListScrollsToTheLastCard) {
  MenuScene s(12);
  s.Frame();
  auto* list = s.Ref("GameMenuManager.SongList")->GetComponent<vt::ScrollList>();
  ASSERT_GT(list->maxScroll(), 0.f);
  EXPECT_EQ(s.menu->CardOf(11), nullptr) << "no card for a row far below the view";
  list->SetScrollPosition(list->maxScroll());
  s.Frame();
  ASSERT_NE(s.menu->CardOf(11), nullptr);
  EXPECT_EQ(s.menu->CardOf(11)->NAMESONG->text, "Song 11");
  EXPECT_TRUE(s.Clickable("GameMenuManager.lstInfoLevel[11].Button_Gold_Click"));
  EXPECT_EQ(s.menu->CardOf(0), nullptr) << "the top row's card went to a row in view";
  // A script's name for a card out of view scrolls the list to it.
  list->SetScrollPosition(0.f);
  s.Frame();
  EXPECT_EQ(s.menu->CardOf(11), nullptr);
  EXPECT_TRUE(s.Clickable("GameMenuManager.lstInfoLevel[11].Button_Gold_Click"));
  EXPECT_GT(list->scrollPosition(), list->maxScroll() * 0.5f);
  // Hidden songs close up: on the hot tab the list is short enough to fit.
  s.menu->ButtonMenuTop(2);
  s.Frame();
  EXPECT_LT(list->maxScroll(), 1.f);
  EXPECT_EQ(list->scrollPosition(), 0.f);
}

// Cards are handed from song to song as the list scrolls: each must then show its new song
// exactly as a card made for it would, whatever the song before left on it (stars, badge, lock,
// favourite mark).
TEST(MenuList, ACardHandedToAnotherSongShowsThatSongOnly) {
  const int songs = 120;
  auto unlocked = [](int k) { return k % 4 == 0; };
  auto stars = [](int k) { return (k / 4) % 4; };
  auto fav = [](int k) { return k % 5 == 0; };
  MenuScene s(songs, [&](vt::KeyValueStore& prefs) {
    for (int k = 0; k < songs; ++k) {
      if (unlocked(k)) prefs.SetInt("KEY_LEVEL" + std::to_string(k), 1);
      // Stars saved for every song: a locked one must still show the locked picture.
      prefs.SetInt("KEY_LEVEL_STAR" + std::to_string(k), stars(k));
      if (fav(k)) prefs.SetInt("KEY_LEVEL_FAV" + std::to_string(k), 1);
    }
  });
  auto* list = s.Ref("GameMenuManager.SongList")->GetComponent<vt::ScrollList>();
  // In mid-list the margin rows above the view have cards too; that is all there ever are.
  list->SetScrollPosition(list->maxScroll() * 0.5f);
  s.Frame();
  const std::size_t made = s.menu->Cards().size();
  ASSERT_GT(made, 0u);
  for (float at : {0.f, 0.37f, 1.f, 0.5f, 0.f}) {
    list->SetScrollPosition(list->maxScroll() * at);
    s.Frame();
    SCOPED_TRACE("scrolled to " + std::to_string(at));
    EXPECT_EQ(s.menu->Cards().size(), made) << "cards are handed on, not made";
    std::vector<int> seen;
    for (InfoLevel* c : s.menu->Cards()) {
      if (!c->gameObject->activeSelf()) continue;
      const int k = c->idLevel;
      SCOPED_TRACE("song " + std::to_string(k));
      seen.push_back(k);
      EXPECT_EQ(s.menu->CardOf(k), c);
      EXPECT_EQ(c->NAMESONG->text, "Song " + std::to_string(k));
      EXPECT_EQ(c->HEAD->text, Tag(k));
      EXPECT_EQ(c->BESTSTAR->text, Tag(unlocked(k) ? stars(k) : 4));
      EXPECT_EQ(c->ButtonPlay->activeSelf(), unlocked(k));
      EXPECT_EQ(c->ButtonGold->activeSelf(), !unlocked(k));
      EXPECT_EQ(c->FAV->text, Tag(fav(k) ? 1 : 0));
      EXPECT_EQ(c->isFav, fav(k));
      EXPECT_EQ(c->STATUS->gameObject->activeSelf(), k % 3 != 0);
      if (k % 3 != 0) {
        EXPECT_EQ(c->STATUS->text, Tag(k % 3 - 1));
      }
    }
    // The cards shown are the rows around the view, one card each.
    std::sort(seen.begin(), seen.end());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back() - seen.front() + 1, static_cast<int>(seen.size()));
  }
}

// Rows above a card may come and go (a favourite unmarked on the favourites tab); the card keeps
// its song and moves up with its row.
TEST(MenuList, CardsKeepTheirSongsWhenRowsAboveThemGo) {
  MenuScene s(9, [](vt::KeyValueStore& prefs) {
    for (int k : {1, 4, 6}) prefs.SetInt("KEY_LEVEL_FAV" + std::to_string(k), 1);
  });
  s.menu->ButtonMenuTop(3);
  s.Frame();
  InfoLevel* four = s.menu->CardOf(4);
  InfoLevel* six = s.menu->CardOf(6);
  ASSERT_NE(four, nullptr);
  ASSERT_NE(six, nullptr);
  const float sixTop = six->transform().localPosition.y;
  ASSERT_TRUE(s.Click("GameMenuManager.lstInfoLevel[1].ButtonFAV_Click"));
  s.Frame();
  EXPECT_EQ(s.Shown(), (std::vector<int>{4, 6}));
  EXPECT_EQ(s.menu->CardOf(4), four);
  EXPECT_EQ(s.menu->CardOf(6), six);
  EXPECT_GT(six->transform().localPosition.y, sixTop) << "the row moved up into the gap";
  EXPECT_EQ(s.menu->CardOf(1), nullptr);
}

// An ad asked for from a card pays off a few seconds later; by then the card may show another
// song. The unlock and the run are the asking song's.
TEST(SongCard, AnAdRewardGoesToTheSongItWasAskedForEvenIfTheCardMovedOn) {
  MenuScene s(60);
  InfoLevel* card = s.Card(3);
  ASSERT_NE(card, nullptr);
  card->Button_Ads_Click();  // no ad ready: the failure panel, but the question is remembered
  auto* list = s.Ref("GameMenuManager.SongList")->GetComponent<vt::ScrollList>();
  list->SetScrollPosition(list->maxScroll());
  s.Frame();
  ASSERT_NE(card->idLevel, 3) << "the card was handed to a song near the end";
  const int now = card->idLevel;
  card->AdsDone_Unlock();
  EXPECT_EQ(s.Pref("KEY_LEVEL3"), 1);
  EXPECT_EQ(s.Pref("KEY_LEVEL" + std::to_string(now)), 0);
  EXPECT_TRUE(card->ButtonGold->activeSelf()) << "the card's own song stays locked";
  EXPECT_EQ(s.Text("Loader.txtAvatar"), Tag(3));
}

TEST(GlassButton, SweepsAtItsOwnIntervalDrawnOnce) {
  MenuScene s(1);
  s.Frame();
  std::vector<GlassButton*> shines;
  for (vt::Component* c : s.engine.allComponents())
    if (auto* g = dynamic_cast<GlassButton*>(c)) shines.push_back(g);
  ASSERT_GE(shines.size(), 2u);  // the Play button and the gold-for-ad button at least
  for (GlassButton* g : shines) {
    EXPECT_GE(g->timeRandom, 1.f);
    EXPECT_LE(g->timeRandom, 3.f);
    EXPECT_LT(g->xOld, 0.f);
  }
  GlassButton* g = shines.front();
  const float interval = g->timeRandom, start = g->xOld;
  vt::Transform& glass = *g->Glass;
  // Track the sweeps over ten seconds: each ends on the mirror image, then jumps back.
  int sweeps = 0;
  bool atEnd = false;
  for (int f = 0; f < 600; ++f) {
    s.Frame();
    bool end = std::abs(glass.localPosition.x + start) < 1e-3f;
    if (end && !atEnd) ++sweeps;
    atEnd = end;
    EXPECT_GE(glass.localPosition.x, start - 1e-3f);
    EXPECT_LE(glass.localPosition.x, -start + 1e-3f);
  }
  EXPECT_EQ(g->timeRandom, interval);
  // One sweep every interval + 0.5 s.
  int expected = static_cast<int>(10.f / (interval + GlassButton::kSweep));
  EXPECT_GE(sweeps, expected);
  EXPECT_LE(sweeps, expected + 1);
}

TEST(SongCard, ALongTitleShrinksIntoItsBox) {
  MenuScene s(2);
  InfoLevel* card = s.Card(1);
  const float base = card->NAMESONG->fontSize;
  const float box = card->NAMESONG->gameObject->GetComponent<vt::RectLayout>()->size().x;
  DataManager::listLevels[1].nameLevel = "Midnight Drive Forever";
  card->GetDataLevel(1, 1);
  EXPECT_LT(card->NAMESONG->fittedFontSize(), base);
  EXPECT_GE(card->NAMESONG->fittedFontSize(), base * 0.6f);
  EXPECT_LE(card->NAMESONG->layout().width, box + 1.f);
  EXPECT_FALSE(card->NAMESONG->isEllipsized());
  // Too long even at 60 %: cut to end in "…", still inside the box, never under the buttons.
  DataManager::listLevels[1].nameLevel =
      std::string("The Extraordinarily Long Title Of A Song That Goes On And On");
  card->GetDataLevel(1, 1);
  EXPECT_TRUE(card->NAMESONG->isEllipsized());
  EXPECT_FLOAT_EQ(card->NAMESONG->fittedFontSize(), base * 0.6f);
  EXPECT_LE(card->NAMESONG->layout().width, box + 1.f);
  DataManager::listLevels[1].nameLevel = "Short";
  card->GetDataLevel(1, 1);
  EXPECT_EQ(card->NAMESONG->fittedFontSize(), base);
  EXPECT_FALSE(card->NAMESONG->isEllipsized());
}
