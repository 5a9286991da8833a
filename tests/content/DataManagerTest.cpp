// DataManager: the first-open reset on a real data folder and SQLite store, the rating counters,
// gold with its counting labels, best stars, per-level keys, and the song catalog.
#include <gtest/gtest.h>

#include <cctype>

#include "content/DataManager.h"
#include "platform/storage/MemoryKeyValueStore.h"
#include "platform/widgets/Label.h"
#include "scene/LayerWiring.h"
#include "tests/content/ContentTestKit.h"

using contentkit::Install;

namespace {

// One launch of the app on the install: an engine and a DataManager created on it.
struct Launch {
  // Declared first and therefore destroyed last. The pointers below are never deleted by this
  // struct and are only good while the engine lives.
  vt::Engine engine;
  DataManager* data = nullptr;
  vt::Label* gold = nullptr;
  vt::Label* goldEG = nullptr;

  Launch() {
    vt::GameObject* obj = engine.CreateObject("DataManager");
    data = obj->AddComponent<DataManager>();
    WireDataManager(*data);
    gold = engine.CreateObject("gold", obj)->AddComponent<vt::Label>();
    goldEG = engine.CreateObject("goldEG", obj)->AddComponent<vt::Label>();
    data->tmpMoneyGold = gold;
    data->tmpMoneyGold_EG = goldEG;
    engine.Step(vt::Engine::kHeadlessStep);
  }
  ~Launch() { DataManager::listLevels.clear(); }
};

// Accepts plain digits only: "700" passes, while "-5", "1,200", "12.5" and the empty string fail.
// That catches a counting label that shows a sign, a separator or a fraction on the way.
bool AllDigits(const std::string& s) {
  if (s.empty()) return false;
  // The cast matters because std::isdigit is undefined for a negative value other than EOF, which
  // a plain char can hold.
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

TEST(DataManagerFirstOpen, FreshInstallResetsToTheFirstOpenState) {
  Install install;
  // Loose files in the data folder are old cached levels; the sub-folder holds the store itself.
  install.WriteData("datalevel_3", {1, 2, 3});
  // A name without the level prefix: the reset clears loose files by where they lie, not by what
  // they are called.
  install.WriteData("leftover.tmp", {4});
  std::filesystem::create_directories(install.dataDir / "keepme");
  testzip::WriteFile((install.dataDir / "keepme" / "inside").string(), {5});

  // The reset runs inside this constructor, so the files above had to be in place first.
  Launch app;
  DataManager& d = *app.data;
  EXPECT_EQ(d.GetLevel(0), 1);
  // Only level 0 starts unlocked; 1 to 24 must read as locked.
  for (int i = 1; i < 25; ++i) EXPECT_EQ(d.GetLevel(i), 0) << i;
  for (int i = 0; i < 25; ++i) {
    EXPECT_EQ(d.GetLevel_BestStar(i), 0);
    EXPECT_EQ(d.GetLevel_Fav(i), 0);
  }
  EXPECT_EQ(d.Get_Money_Gold(), 0);
  EXPECT_EQ(d.GetLevel_Selected(), 0);
  EXPECT_EQ(install.prefs->GetInt("KEY_OPENGAME"), 1);
  EXPECT_EQ(install.prefs->GetInt("KEY_RATE"), 1);
  // Presence is checked here, not the value: the reset has to write both counters out, and a zero
  // read back could also come from a missing key.
  EXPECT_TRUE(install.prefs->HasKey("KEY_RATE_COUNT"));
  EXPECT_TRUE(install.prefs->HasKey("KEY_RATE_SHOW"));
  EXPECT_EQ(app.gold->text, "0");

  // The list covers loose files only. It is empty although the two sub-folders checked next still
  // hold theirs.
  EXPECT_TRUE(install.folder->ListFiles().empty());
  EXPECT_TRUE(std::filesystem::exists(install.dataDir / "keepme" / "inside"));
  EXPECT_TRUE(std::filesystem::exists(install.dataDir / "prefs" / "prefs.db"));
}

TEST(DataManagerFirstOpen, SecondLaunchOnTheSameFolderChangesNothing) {
  Install install;
  {
    // The inner scope ends the first launch before the store is reopened, so no engine from the
    // old process is alive beside the new one.
    Launch first;
    // This call adds to the balance. After the first-open reset that balance is 0, so 700 is
    // stored.
    first.data->Set_Money_Gold(700);
    first.data->SetLevel(3);
    first.data->SetLevel_BestStar(3, 2);
    first.data->SetLevel_Selected(3);
    first.data->Set_Rate_Count(1);
    first.data->Set_Rate_Show(4);
  }
  // Written only after the first launch, whose own reset would have deleted it. Its survival shows
  // that the second launch ran no reset.
  install.WriteData("datalevel_3", {1, 2, 3});
  install.Open();  // a new process: the store reopened from its file

  Launch second;
  DataManager& d = *second.data;
  EXPECT_EQ(d.Get_Money_Gold(), 700);
  EXPECT_EQ(d.GetLevel(3), 1);
  EXPECT_EQ(d.GetLevel_BestStar(3), 2);
  EXPECT_EQ(d.GetLevel_Selected(), 3);
  EXPECT_EQ(d.Get_Rate_Count(), 1);
  EXPECT_EQ(d.Get_Rate_Show(), 4);
  EXPECT_TRUE(install.folder->Exists("datalevel_3"));
  // The label shows the stored balance from the start, not the "0" of a fresh install.
  EXPECT_EQ(second.gold->text, "700");
}

TEST(DataManagerFirstOpen, AnyOtherStoredVersionWipesProgressAndCache) {
  // Values below and above the current version 1, and a negative one: the check is for equality,
  // so a newer number wipes just as an older one does.
  for (int stored : {0, 2, -1, 99}) {
    // A new install for each value, since the previous round left KEY_OPENGAME at 1 and would no
    // longer trigger the wipe.
    Install install;
    install.prefs->SetInt("KEY_OPENGAME", stored);
    install.prefs->SetInt("KEY_MONEY_GOLD", 1234);
    install.prefs->SetInt("KEY_LEVEL4", 1);
    install.prefs->SetInt("KEY_LEVEL_SELECTED", 4);
    install.WriteData("datalevel_4", {9});

    Launch app;
    EXPECT_EQ(app.data->Get_Money_Gold(), 0) << stored;
    EXPECT_EQ(app.data->GetLevel(4), 0) << stored;
    // Level 0 is unlocked again by the wipe, so the player is left with the first-open state and
    // not with an empty one.
    EXPECT_EQ(app.data->GetLevel(0), 1) << stored;
    EXPECT_EQ(app.data->GetLevel_Selected(), 0) << stored;
    EXPECT_EQ(install.prefs->GetInt("KEY_OPENGAME"), 1) << stored;
    EXPECT_FALSE(install.folder->Exists("datalevel_4")) << stored;
  }
}

TEST(DataManagerFirstOpen, RatingVersionChangeRestartsOnlyTheCounters) {
  Install install;
  // The current version, so the full reset stays out of the way and only the differing KEY_RATE (7
  // against 1) acts. Counters 3 and 6 go to 0, while the gold and the cached level stay.
  install.prefs->SetInt("KEY_OPENGAME", 1);
  install.prefs->SetInt("KEY_RATE", 7);
  install.prefs->SetInt("KEY_RATE_COUNT", 3);
  install.prefs->SetInt("KEY_RATE_SHOW", 6);
  install.prefs->SetInt("KEY_MONEY_GOLD", 300);
  install.WriteData("datalevel_2", {1});

  Launch app;
  EXPECT_EQ(app.data->Get_Rate_Count(), 0);
  EXPECT_EQ(app.data->Get_Rate_Show(), 0);
  EXPECT_EQ(install.prefs->GetInt("KEY_RATE"), 1);
  EXPECT_EQ(app.data->Get_Money_Gold(), 300);
  EXPECT_TRUE(install.folder->Exists("datalevel_2"));
}

// Runs DataManager on an in-memory store. GoogleTest builds a new fixture for each test, so the
// store starts empty and every test begins from the first-open state.
class DataManagerTest : public ::testing::Test {
 protected:
  vt::MemoryKeyValueStore store;
  // A pointer rather than a plain member, so that the launch can be built after the services are
  // set and destroyed before they are reset.
  std::unique_ptr<Launch> app;
  void SetUp() override {
    vt::Services::Reset();
    // Must come before the launch below, which reads its preferences while it is being
    // constructed.
    vt::Services::prefs = &store;
    vt::Time::Reset();
    vt::Log::SetEcho(false);
    app = std::make_unique<Launch>();
  }
  void TearDown() override {
    // The launch goes first, while the preferences it uses are still registered.
    app.reset();
    vt::Services::Reset();
    vt::Log::SetEcho(true);
  }
  DataManager& d() { return *app->data; }
};

// The gap between popups grows by two because each popup raises the show counter by 2 and restarts
// the call counter. Show goes 0, 2, 4, 6, 8 and the gaps are 1, 3, 5 and 7 calls, which gives
// calls 1, 4, 9 and 16. The next would be call 25, past the 20 made here.
TEST_F(DataManagerTest, RatingPopupComesOnCallsOneFourNineSixteen) {
  std::vector<int> popups;
  for (int call = 1; call <= 20; ++call) {
    // A popup is recognised by the change in the show counter, so no panel is needed in the test.
    int showBefore = d().Get_Rate_Show();
    d().CheckShowRate();
    if (d().Get_Rate_Show() != showBefore) {
      EXPECT_EQ(d().Get_Rate_Show(), showBefore + 2);
      EXPECT_EQ(d().Get_Rate_Count(), 0);
      popups.push_back(call);
    }
  }
  EXPECT_EQ(popups, (std::vector<int>{1, 4, 9, 16}));
}

// isLevelGold is not a plain query: when it returns true it has already taken the 500. The cases
// sit on both sides of the limit, 499 refused and 500 accepted down to 0.
TEST_F(DataManagerTest, GoldUnlockChargesFiveHundredOnlyWhenTheBalanceAllows) {
  struct Case {
    int balance;
    bool allowed;
    int after;
  } cases[] = {{499, false, 499}, {500, true, 0}, {0, false, 0}, {1200, true, 700}};
  for (const Case& c : cases) {
    // Written straight to the store, behind the label's back; LoadDataMoney then brings the label
    // to the same balance before the charge.
    store.SetInt("KEY_MONEY_GOLD", c.balance);
    d().LoadDataMoney();
    EXPECT_EQ(d().isLevelGold(), c.allowed) << c.balance;
    EXPECT_EQ(d().Get_Money_Gold(), c.after) << c.balance;
    // The label counts down over 0.25 s, in plain digits, and lands on the new balance.
    for (int f = 0; f < 20; ++f) {
      app->engine.Step(vt::Engine::kHeadlessStep);
      EXPECT_TRUE(AllDigits(app->gold->text)) << app->gold->text;
    }
    EXPECT_EQ(app->gold->text, std::to_string(c.after)) << c.balance;
  }
}

TEST_F(DataManagerTest, GoldUnlockCountsThroughIntermediateValues) {
  store.SetInt("KEY_MONEY_GOLD", 1500);
  d().LoadDataMoney();
  ASSERT_TRUE(d().isLevelGold());
  EXPECT_EQ(app->gold->text, "1500");  // nothing moves before the next tween step
  std::vector<int> seen;
  for (int f = 0; f < 20; ++f) {
    app->engine.Step(vt::Engine::kHeadlessStep);
    seen.push_back(std::stoi(app->gold->text));
  }
  // Strictly between the old and the new balance after one step: the label has started to move but
  // has not jumped to the end.
  EXPECT_GT(seen.front(), 1000);
  EXPECT_LT(seen.front(), 1500);
  // Equal neighbours are allowed, because the label rests on 1000 for the remaining steps once the
  // count is over.
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i], seen[i - 1]);
  EXPECT_EQ(seen.back(), 1000);
}

TEST_F(DataManagerTest, BestStarsNeverGoDownAndTheSelectedLevelAlwaysMoves) {
  // Set without LoadDataMoney, so the 42 expected on goldEG below shows that SetDataEndGame takes
  // the balance from the store.
  store.SetInt("KEY_MONEY_GOLD", 42);
  d().SetDataEndGame(5, 2);
  EXPECT_EQ(d().GetLevel_BestStar(5), 2);
  EXPECT_EQ(d().GetLevel_Selected(), 5);
  EXPECT_EQ(app->goldEG->text, "42");  // written at once

  // Moves the selection to 6, so that finding 5 afterwards proves the next call moved it back even
  // though its 1 star does not beat the stored 2.
  d().SetDataEndGame(6, 0);
  d().SetDataEndGame(5, 1);
  EXPECT_EQ(d().GetLevel_BestStar(5), 2);
  EXPECT_EQ(d().GetLevel_Selected(), 5);
  EXPECT_FALSE(store.HasKey("KEY_LEVEL_STAR6"));  // 0 stars over a missing 0: nothing written

  d().SetDataEndGame(5, 3);
  EXPECT_EQ(d().GetLevel_BestStar(5), 3);
}

TEST_F(DataManagerTest, GoldCreditsAddAndCountTheRightLabel) {
  store.SetInt("KEY_MONEY_GOLD", 40);
  // Adds instead of replacing: 40 + 100 = 140.
  d().Set_Money_Gold(100);
  EXPECT_EQ(d().Get_Money_Gold(), 140);

  d().LoadDataMoney();
  // Gives both labels the same starting text, so the checks below can tell which one a credit
  // moves.
  app->goldEG->SetText("140");
  d().SetGoldEG(60);
  EXPECT_EQ(d().Get_Money_Gold(), 200);
  contentkit::Frames(app->engine, 25);
  EXPECT_EQ(app->goldEG->text, "200");
  EXPECT_EQ(app->gold->text, "140");

  // The flag picks the label: false counts gold up to 450 and leaves goldEG at 200, true counts
  // goldEG. The stored balance grows either way.
  d().SetDataGoldReward(false, 250);
  EXPECT_EQ(d().Get_Money_Gold(), 450);
  contentkit::Frames(app->engine, 25);
  EXPECT_EQ(app->gold->text, "450");
  EXPECT_EQ(app->goldEG->text, "200");

  d().SetDataGoldReward(true, 50);
  contentkit::Frames(app->engine, 25);
  EXPECT_EQ(app->goldEG->text, "500");
  EXPECT_EQ(d().Get_Money_Gold(), 500);
}

TEST_F(DataManagerTest, PerLevelKeysCarryTheIdWithoutPadding) {
  // Drops the keys the first-open reset wrote, so the whole map can be compared below. That
  // comparison also fails on any extra key or on a padded name such as KEY_LEVEL01.
  store.values.clear();
  d().SetLevel(1);
  d().SetLevel(12);
  d().SetLevel_BestStar(12, 3);
  d().SetLevel_Fav(1, 1);
  EXPECT_EQ(
      store.values,
      (std::map<std::string, std::int32_t>{
          {"KEY_LEVEL1", 1}, {"KEY_LEVEL12", 1}, {"KEY_LEVEL_STAR12", 3}, {"KEY_LEVEL_FAV1", 1}}));
  EXPECT_EQ(d().GetLevel(1), 1);
  EXPECT_EQ(d().GetLevel(2), 0);
  EXPECT_EQ(d().GetLevel_Fav(1), 1);
  d().SetLevel_Fav(1, 0);
  EXPECT_EQ(d().GetLevel_Fav(1), 0);
}

TEST_F(DataManagerTest, TestDataUnlocksTwentyLevelsWithThreeStars) {
  // Set beforehand to show that TESTDATA clears favourites as well as unlocking levels.
  store.SetInt("KEY_LEVEL_FAV2", 1);
  d().TESTDATA();
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(d().GetLevel(i), 1);
    EXPECT_EQ(d().GetLevel_BestStar(i), 3);
  }
  // The unlocked range is 0 to 19, so level 20 is the first that stays locked.
  EXPECT_EQ(d().GetLevel(20), 0);
  EXPECT_EQ(d().GetLevel_Fav(2), 0);
  EXPECT_EQ(d().Get_Money_Gold(), 9999);
  EXPECT_EQ(d().GetLevel_Selected(), 0);
  EXPECT_EQ(app->gold->text, "9999");
  EXPECT_EQ(store.GetInt("KEY_OPENGAME"), 1);  // the next launch does not wipe it again
}

// ---- catalog ----

TEST_F(DataManagerTest, CatalogPositionIsTheLevelIdAndSizeballDropsItsFraction) {
  DataManager::listLevels.clear();
  // The ids are deliberately out of order, so a sorted list would fail. The unknown keys "extra"
  // and "other" must be ignored, and the last entry has only an id, so its other fields must fall
  // back to empty or 0.
  d().DataLevel = R"({"Level":[
    {"id":7,"name":"Neon Rain","singer":"Volt","timesong":91.25,"status":1,"sizeball":2.5},
    {"id":3,"name":"Drift","singer":"Ana","timesong":60,"status":0,"sizeball":3,"extra":true},
    {"id":9}
  ],"other":1})";
  // Cleared so that the check after the call can only be met by this load, not by an earlier one.
  d().isLoadDone = false;
  d().StartCoroutine(d().StartLoadData());
  EXPECT_TRUE(d().isLoadDone);  // completes within the call
  ASSERT_EQ(DataManager::listLevels.size(), 3u);
  const auto& l = DataManager::listLevels;
  EXPECT_EQ(l[0].idLevel, 7);
  EXPECT_EQ(l[0].nameLevel, "Neon Rain");
  EXPECT_EQ(l[0].singer, "Volt");
  EXPECT_FLOAT_EQ(l[0].timesong, 91.25f);
  EXPECT_EQ(l[0].status, 1);
  // 2.5 is cut to 2, while timesong above keeps its 0.25.
  EXPECT_EQ(l[0].sizeball, 2.f);
  EXPECT_EQ(l[1].idLevel, 3);
  EXPECT_EQ(l[1].sizeball, 3.f);
  EXPECT_EQ(l[2].idLevel, 9);
  EXPECT_EQ(l[2].nameLevel, "");
  EXPECT_EQ(l[2].timesong, 0.f);
  EXPECT_EQ(l[2].status, 0);
}

TEST_F(DataManagerTest, BrokenCatalogLogsAndLeavesAnEmptyListButFinishes) {
  // Covers empty text, text that is no JSON, a Level that is no array, a missing Level, a root
  // that is no object, and JSON cut off after one whole entry. That last one must not leave its
  // entry in the list.
  const char* broken[] = {"",   "not json at all", "{\"Level\": 5}",
                          "{}", "[1,2,3]",         "{\"Level\":[{\"id\":1}"};
  for (const char* text : broken) {
    DataManager::listLevels.clear();
    // Discards earlier lines, so a "catalog" message found below belongs to this text.
    vt::Log::Drain();
    d().DataLevel = text;
    d().LoadData();
    EXPECT_TRUE(d().isLoadDone) << text;
    EXPECT_TRUE(DataManager::listLevels.empty()) << text;
    EXPECT_TRUE(contentkit::LogHas(vt::Log::Drain(), "catalog")) << text;
  }
  // An empty array is a valid, empty catalog: no complaint.
  DataManager::listLevels.clear();
  d().DataLevel = "{\"Level\":[]}";
  d().LoadData();
  EXPECT_TRUE(d().isLoadDone);
  EXPECT_FALSE(contentkit::LogHas(vt::Log::Drain(), "catalog"));
}
