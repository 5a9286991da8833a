// DataManager: the player's saved progress and the song catalog.
//
// Progress lives in the key-value store (vt::Services::prefs) under fixed key names; per-level keys
// are the name followed directly by the level id ("KEY_LEVEL_STAR12"). Nothing is cached here:
// every query reads the store. At creation the saved data is checked against this build's data
// version (a mismatch wipes progress and the cached level files) and the rating counters against
// their own version. The two gold labels follow the balance with counting animations.
// A change of several keys (a purchase, the end of a run, the reset, a rating popup's counters) is
// saved as one transaction, so a process killed at any moment leaves the old or the new state.
// When the store could not be opened (it only stands in, in memory) the game is not at a first
// launch: the reset is not run and nothing is deleted; the player is told progress is not saved.
// The catalog (DataLevel, the text of catalog.json) is read once at boot into listLevels.
//
// The player's own songs (the song library in the data folder's "songs" sub-folder) follow the
// shipped songs in listLevels, so every shipped level id, saved key and level file keeps its
// meaning. A player's song is always unlocked, and its best stars and favourite mark are saved
// under its audio's hash ("KEY_MYSONG_STAR_" / "KEY_MYSONG_FAV_" + the short hash) instead of
// its level id: when a later version ships more songs, the player's songs move down the list but
// keep their own progress, and no shipped song inherits it. A damaged library entry is skipped
// with a log line. Songs added in the game append at the end; a removed song keeps its level id
// (marked removed) until the next start, so no other id moves while the game runs.
//
// Needs: KeyValueStore, DataFolder (vt::Services), widgets (Label), tween (counters), catalog
// format, Log, SfxManager (not-enough-gold sound). The rating popup sits a layer up: it opens on
// onShowRate. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "content/InfoDataLevel.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Routine.h"
#include "platform/songs/SongLibrary.h"

class ShowPopup;
namespace vt {
class KeyValueStore;
class Label;
}  // namespace vt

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
  // Per-song keys of the player's own songs, followed by the song's short hash.
  const std::string KEY_MYSONG_STAR = "KEY_MYSONG_STAR_";
  const std::string KEY_MYSONG_FAV = "KEY_MYSONG_FAV_";

  // Unlock price of a level, in gold.
  static constexpr int kPriceLevel = 500;

  // Wired in the scene.
  ShowPopup* puRate = nullptr;           // the rating popup, opened by onShowRate's subscriber
  vt::Label* tmpMoneyGold = nullptr;     // gold balance on the song menu
  vt::Label* tmpMoneyGold_EG = nullptr;  // gold balance on the end-game screen
  // The rating counters say it is time to ask for a rating (puRate opens, without a sound).
  vt::Event<> onShowRate;
  std::string DataLevel;  // the catalog text (catalog.json)

  // The catalog, in file order; the index is the level id. Filled once per process.
  static inline std::vector<InfoDataLevel> listLevels;
  bool isLoadDone = false;  // set when listLevels has been filled

  // The player's own songs: entry k is level id countShipped + k.
  struct MySong {
    vt::MySongEntry entry;
    bool removed = false;  // removed in this run; its id stays taken until the next start
  };
  static inline int countShipped = 0;  // songs of the shipped catalog
  static inline std::vector<MySong> listMySongs;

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
  // The gold unlock of one song as one saved change: isLevelGold's charge and the unlock land
  // together or not at all. True when the song is now unlocked and paid for.
  bool BuyLevel(int idLevel);
  // The end of a finished run, as one saved change: the level as the last one played, its best
  // stars raised to iStar (never lowered) and iGold added to the balance. False when the store
  // refused it (nothing changed then).
  bool SetDataFinish(int idLevel, int iStar, int iGold);
  // `goldSaved`: the part of this run's gold that SetDataFinish has already added; the end-game
  // label shows the balance without it until SetGoldEG counts it in, and SetGoldEG adds only
  // the rest.
  void SetDataEndGame(int idLevel, int iStar, int goldSaved = 0);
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

  // The player's own songs.
  static const vt::MySongEntry* GetMySong(int idLevel);  // nullptr for a shipped song
  static bool IsMySong(int idLevel) { return GetMySong(idLevel) != nullptr; }
  static bool IsRemoved(int idLevel);
  // The library of this data folder (nullopt without a data folder).
  static std::optional<vt::SongLibrary> Library();
  // Reads the library and appends its songs after the shipped ones (the catalog stage).
  void LoadMySongs();
  // A song just added in the game: appended to listLevels; returns its level id.
  int AddMySong(const vt::MySongEntry& entry);
  // Takes a player's song out of the library (its catalog entry and level file). False with the
  // reason when it cannot; the song then stays.
  bool RemoveMySong(int idLevel, std::string& error);

  // Developer shortcut, never called by the game: wipe, then unlock levels 0..19 with 3 stars
  // and 9999 gold.
  void TESTDATA();

  // Deletes every file lying directly in the data folder (the level-file cache); sub-folders,
  // where the saved progress itself lives, stay.
  void DeleteDataLevel();

  // Runs `change` as one saved change (KeyValueStore::Transaction). True when it was saved.
  bool SaveTogether(const std::function<bool()>& change);

  // Empty when progress is saved; otherwise the message for the player: progress cannot be saved
  // in this session, with the path and the reason. Set at creation.
  std::string notSavedMessage;

  // Reads a catalog text into a list. False (with the reason) when it is not JSON or has no
  // "Level" array; the list is then left as it was.
  static bool ParseCatalog(const std::string& text, std::vector<InfoDataLevel>& out,
                           std::string* error);

 private:
  void OnDestroy() override;

  vt::KeyValueStore& Store();
  // The key of a per-level value: the name and the level id, or for a player's song its own key
  // and the short hash.
  std::string LevelKey(const std::string& key, const std::string& mySongKey, int idLevel) const;
  std::int32_t Get(const std::string& key);
  void Set(const std::string& key, std::int32_t value);
  // First-open reset: cached files, every key, level 0 unlocked, selected level 0, version.
  void ResetSaveData();
  static void WriteGold(vt::Label* label, int value);
  // Gold in the balance that the end-game label does not show yet (see SetDataEndGame).
  int goldUnshownEG_ = 0;
  // Counts a label from one balance to another; each update writes plain decimal digits.
  void CountGold(vt::Label* label, int from, int to, float seconds, bool linear);
};
