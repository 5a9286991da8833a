// DataManager: the player's saved progress and the song catalog.
//
// Progress lives in the key-value store (vt::Services::prefs) under fixed key names; per-level keys
// are the name followed directly by the level id ("KEY_LEVEL_STAR12"). Nothing is cached here:
// every query reads the store. At creation the saved data is checked against this build's data
// version (a mismatch wipes progress and the cached level files) and the rating counters against
// their own version. The two gold labels follow the balance with counting animations.
// The catalog (DataLevel, the text of catalog.json) is read once at boot into listLevels.
//
// Needs: KeyValueStore, DataFolder (vt::Services), widgets (Label), tween (counters), catalog
// format, Log, SfxManager (not-enough-gold sound), ShowPopup (the rating popup). Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "content/InfoDataLevel.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

class KeyValueStore;
class ShowPopup;
namespace vt {
class Label;
}

class DataManager : public vt::Manager<DataManager> {
 public:
  // Versions of this build: a stored value that differs restarts the saved data / rating counters.
  int Version = 1;
  int VersionRate = 1;

  // Saved key names; each equals its own field name.
  const std::string KEY_OPENGAME = "KEY_OPENGAME";
  const std::string KEY_LEVEL = "KEY_LEVEL";
  const std::string KEY_LEVEL_STAR = "KEY_LEVEL_STAR";
  const std::string KEY_LEVEL_SELECTED = "KEY_LEVEL_SELECTED";
  const std::string KEY_LEVEL_FAV = "KEY_LEVEL_FAV";
  const std::string KEY_MONEY_GOLD = "KEY_MONEY_GOLD";
  const std::string KEY_RATE = "KEY_RATE";
  const std::string KEY_RATE_SHOW = "KEY_RATE_SHOW";
  const std::string KEY_RATE_COUNT = "KEY_RATE_COUNT";

  // Unlock price of a level, in gold.
  static constexpr int kPriceLevel = 500;

  // Wired in the scene.
  ShowPopup* puRate = nullptr;           // the rating popup
  vt::Label* tmpMoneyGold = nullptr;     // gold balance on the song menu
  vt::Label* tmpMoneyGold_EG = nullptr;  // gold balance on the end-game screen
  std::string DataLevel;                 // the catalog text (catalog.json)

  // The catalog, in file order; the index is the level id. Filled once per process.
  static inline std::vector<InfoDataLevel> listLevels;
  bool isLoadDone = false;  // set when listLevels has been filled

  // At creation: data version check, rating version check, menu gold label.
  void Awake() override;
  void Start() override;

  // Catalog.
  vt::Routine StartLoadData();
  void LoadData();

  // Per-level progress.
  void SetLevel(int idLevel);
  int GetLevel(int idLevel);
  void SetLevel_BestStar(int idLevel, int iStar);
  int GetLevel_BestStar(int idLevel);
  void SetLevel_Fav(int id, int iFav);
  int GetLevel_Fav(int id);

  // Gold.
  void LoadDataMoney();
  bool isLevelGold();
  void SetDataEndGame(int idLevel, int iStar);
  void SetGoldEG(int goldPlus);
  void SetDataGoldReward(bool isEndGame, int value);
  int Get_Money_Gold();
  void Set_Money_Gold(int iGold);  // adds iGold to the balance

  // Rating popup counters.
  void CheckShowRate();
  void Set_Rate_Count(int value);
  int Get_Rate_Count();
  void Set_Rate_Show(int value);
  int Get_Rate_Show();

  void SetLevel_Selected(int id);
  int GetLevel_Selected();

  // Developer shortcut, never called by the game: wipe, then unlock levels 0..19 with 3 stars
  // and 9999 gold.
  void TESTDATA();

  // Deletes every file lying directly in the data folder (the level-file cache); sub-folders,
  // where the saved progress itself lives, stay.
  void DeleteDataLevel();

  // Reads a catalog text into a list. False (with the reason) when it is not JSON or has no
  // "Level" array; the list is then left as it was.
  static bool ParseCatalog(const std::string& text, std::vector<InfoDataLevel>& out,
                           std::string* error);

 private:
  KeyValueStore& Store();
  std::int32_t Get(const std::string& key);
  void Set(const std::string& key, std::int32_t value);
  // First-open reset: cached files, every key, level 0 unlocked, selected level 0, version.
  void ResetSaveData();
  static void WriteGold(vt::Label* label, int value);
  // Counts a label from one balance to another; each update writes plain decimal digits.
  void CountGold(vt::Label* label, int from, int to, float seconds, bool linear);
};
