#include "content/DataManager.h"

#include <algorithm>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "audio/SfxManager.h"
#include "platform/device/Log.h"
#include "platform/format/Catalog.h"
#include "platform/services/Services.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/MemoryKeyValueStore.h"
#include "platform/tween/Tweens.h"
#include "platform/widgets/Label.h"

namespace {

// Runs without a store only when something built the scene without filling vt::Services; the game
// still works, it just forgets everything at exit.
vt::MemoryKeyValueStore& FallbackStore() {
  static vt::MemoryKeyValueStore store;
  return store;
}

}  // namespace

vt::KeyValueStore& DataManager::Store() {
  if (vt::Services::prefs) return *vt::Services::prefs;
  static bool warned = false;
  if (!warned) {
    warned = true;
    vt::Log::Warn("DataManager: no key-value store set; progress is kept in memory only");
  }
  return FallbackStore();
}

std::int32_t DataManager::Get(const std::string& key) { return Store().GetInt(key, 0); }
void DataManager::Set(const std::string& key, std::int32_t value) { Store().SetInt(key, value); }

void DataManager::Awake() {
  std::string notSaved = Store().NotSavedReason();
  if (!notSaved.empty()) {
    // The saved data is there but cannot be reached: this is no first launch. The reset would
    // delete the cached level files for nothing, so the session only starts from the first-open
    // state in memory and the player learns that nothing will be kept.
    notSavedMessage = "Progress cannot be saved in this session.\n" + notSaved;
    vt::Log::Error("DataManager: " + notSavedMessage);
    if (Get(KEY_OPENGAME) != Version) {
      SetLevel(0);
      Set(KEY_LEVEL_SELECTED, 0);
      Set(KEY_OPENGAME, Version);
    }
  }
  if (Get(KEY_OPENGAME) != Version) ResetSaveData();
  if (Get(KEY_RATE) != VersionRate) {
    SaveTogether([this] {
      Set(KEY_RATE_COUNT, 0);
      Set(KEY_RATE_SHOW, 0);
      Set(KEY_RATE, VersionRate);
      return true;
    });
  }
  LoadDataMoney();
}

bool DataManager::SaveTogether(const std::function<bool()>& change) {
  return Store().Transaction(change);
}

// The labels are wired after the component exists, so the balance is written again before the
// first frame is drawn.
void DataManager::Start() { LoadDataMoney(); }

void DataManager::ResetSaveData() {
  DeleteDataLevel();
  // The version is written last, in the same change: a reset cut short leaves the old version,
  // so it simply runs again at the next launch.
  SaveTogether([this] {
    Store().DeleteAll();
    SetLevel(0);
    Set(KEY_LEVEL_SELECTED, 0);
    Set(KEY_OPENGAME, Version);
    return true;
  });
}

void DataManager::DeleteDataLevel() {
  vt::DataFolder* folder = vt::Services::dataFolder;
  if (!folder) return;
  int n = folder->DeleteAllFiles();
  if (n > 0) vt::Log::Info("DataManager: deleted " + std::to_string(n) + " cached file(s)");
}

// ---- catalog ----

bool DataManager::ParseCatalog(const std::string& text, std::vector<InfoDataLevel>& out,
                               std::string* error) {
  vt::format::Catalog catalog;
  std::string why;
  if (!catalog.Parse(text, why)) {
    if (error) *error = why;
    return false;
  }
  for (const vt::format::CatalogEntry& e : catalog.entries) {
    out.emplace_back(e.id, e.name, e.singer, static_cast<float>(e.timesong), e.status,
                     static_cast<float>(e.sizeball));
  }
  return true;
}

vt::Routine DataManager::StartLoadData() {
  std::string error;
  if (!ParseCatalog(DataLevel, listLevels, &error))
    vt::Log::Error("DataManager: the song catalog (catalog.json) is unusable, " + error +
                   "; the menu stays empty");
  // The text is read once; a long catalog's would otherwise stay for the whole run.
  std::string().swap(DataLevel);
  LoadMySongs();
#ifdef __GLIBC__
  // Reading a long catalog (its text and its parse tree) leaves tens of megabytes free in the
  // heap; hand them back rather than keep them for the rest of the run.
  malloc_trim(0);
#endif
  isLoadDone = true;
  co_return;
}

void DataManager::LoadData() {
  isLoadDone = false;
  StartCoroutine(StartLoadData());
}

// ---- the player's own songs ----

const vt::MySongEntry* DataManager::GetMySong(int idLevel) {
  const int k = idLevel - countShipped;
  if (idLevel < 0 || k < 0 || k >= static_cast<int>(listMySongs.size())) return nullptr;
  return &listMySongs[static_cast<std::size_t>(k)].entry;
}

bool DataManager::IsRemoved(int idLevel) {
  const int k = idLevel - countShipped;
  return IsMySong(idLevel) && listMySongs[static_cast<std::size_t>(k)].removed;
}

std::optional<vt::SongLibrary> DataManager::Library() {
  if (!vt::Services::dataFolder) return std::nullopt;
  return vt::SongLibrary::InDataFolder(vt::Services::dataFolder->Root());
}

void DataManager::LoadMySongs() {
  listMySongs.clear();
  countShipped = static_cast<int>(listLevels.size());
  std::optional<vt::SongLibrary> library = Library();
  if (!library) return;
  std::vector<vt::MySongEntry> entries;
  std::vector<std::string> problems;
  library->Load(entries, &problems);
  for (const std::string& p : problems) vt::Log::Warn("DataManager: " + p);
  for (const vt::MySongEntry& e : entries) AddMySong(e);
  if (!entries.empty())
    vt::Log::Info("DataManager: " + std::to_string(entries.size()) +
                  " song(s) of your own, from level " + std::to_string(countShipped));
}

int DataManager::AddMySong(const vt::MySongEntry& e) {
  // Songs added in the game come after everything listed so far (shipped or not).
  if (listMySongs.empty()) countShipped = static_cast<int>(listLevels.size());
  const int id = static_cast<int>(listLevels.size());
  listLevels.emplace_back(e.id, e.name, e.singer, static_cast<float>(e.timesong), e.status,
                          static_cast<float>(e.sizeball));
  listMySongs.push_back({e, false});
  return id;
}

bool DataManager::RemoveMySong(int idLevel, std::string& error) {
  const vt::MySongEntry* song = GetMySong(idLevel);
  if (!song || IsRemoved(idLevel)) {
    error = "level " + std::to_string(idLevel) + " is not one of your songs";
    return false;
  }
  std::optional<vt::SongLibrary> library = Library();
  if (!library) {
    error = "no data folder";
    return false;
  }
  if (!library->Remove(song->hash, error)) return false;
  listMySongs[static_cast<std::size_t>(idLevel - countShipped)].removed = true;
  vt::Log::Info("DataManager: removed your song \"" + song->name + "\"");
  return true;
}

void DataManager::OnDestroy() {
  // The player's songs belong to this scene's boot; a scene built later reads them again.
  if (instance == this) {
    listMySongs.clear();
    countShipped = 0;
  }
}

std::string DataManager::LevelKey(const std::string& key, const std::string& mySongKey,
                                  int idLevel) const {
  if (const vt::MySongEntry* song = GetMySong(idLevel)) return mySongKey + song->ShortHash();
  return key + std::to_string(idLevel);
}

// ---- per-level progress ----

// A player's song is always unlocked; nothing is saved for it.
void DataManager::SetLevel(int idLevel) {
  if (!IsMySong(idLevel)) Set(KEY_LEVEL + std::to_string(idLevel), 1);
}
int DataManager::GetLevel(int idLevel) {
  if (IsMySong(idLevel)) return 1;
  return Get(KEY_LEVEL + std::to_string(idLevel));
}
void DataManager::SetLevel_BestStar(int idLevel, int iStar) {
  Set(LevelKey(KEY_LEVEL_STAR, KEY_MYSONG_STAR, idLevel), iStar);
}
int DataManager::GetLevel_BestStar(int idLevel) {
  return Get(LevelKey(KEY_LEVEL_STAR, KEY_MYSONG_STAR, idLevel));
}
void DataManager::SetLevel_Fav(int id, int iFav) {
  Set(LevelKey(KEY_LEVEL_FAV, KEY_MYSONG_FAV, id), iFav);
}
int DataManager::GetLevel_Fav(int id) { return Get(LevelKey(KEY_LEVEL_FAV, KEY_MYSONG_FAV, id)); }
void DataManager::SetLevel_Selected(int id) { Set(KEY_LEVEL_SELECTED, id); }
int DataManager::GetLevel_Selected() { return Get(KEY_LEVEL_SELECTED); }

// ---- gold ----

int DataManager::Get_Money_Gold() { return Get(KEY_MONEY_GOLD); }
void DataManager::Set_Money_Gold(int iGold) { Set(KEY_MONEY_GOLD, Get_Money_Gold() + iGold); }

void DataManager::LoadDataMoney() { WriteGold(tmpMoneyGold, Get_Money_Gold()); }

bool DataManager::isLevelGold() {
  int b = Get_Money_Gold();
  if (b < kPriceLevel) {
    if (SfxManager::instance) SfxManager::instance->SFX_GoldNot();
    return false;
  }
  Set(KEY_MONEY_GOLD, b - kPriceLevel);
  CountGold(tmpMoneyGold, b, b - kPriceLevel, 0.25f, false);
  return true;
}

bool DataManager::BuyLevel(int idLevel) {
  bool charged = false;
  bool saved = SaveTogether([&] {
    charged = isLevelGold();
    if (charged) SetLevel(idLevel);
    return charged;
  });
  if (charged && !saved) {
    // The label already counts down; the store kept the old balance, so show that instead.
    vt::Log::Error("DataManager: the purchase of level " + std::to_string(idLevel) +
                   " could not be saved; nothing was charged");
    if (tmpMoneyGold) vt::Tweens::Kill(tmpMoneyGold);
    LoadDataMoney();
  }
  return charged && saved;
}

bool DataManager::SetDataFinish(int idLevel, int iStar, int iGold) {
  return SaveTogether([&] {
    Set(KEY_LEVEL_SELECTED, idLevel);
    if (GetLevel_BestStar(idLevel) < iStar) SetLevel_BestStar(idLevel, iStar);
    Set(KEY_MONEY_GOLD, Get_Money_Gold() + iGold);
    return true;
  });
}

void DataManager::SetDataEndGame(int idLevel, int iStar, int goldSaved) {
  SaveTogether([&] {
    Set(KEY_LEVEL_SELECTED, idLevel);
    if (GetLevel_BestStar(idLevel) < iStar) SetLevel_BestStar(idLevel, iStar);
    return true;
  });
  // Set on every showing, so a screen left before its credit leaves nothing for the next one.
  goldUnshownEG_ = std::max(0, goldSaved);
  WriteGold(tmpMoneyGold_EG, Get_Money_Gold() - goldUnshownEG_);
}

void DataManager::SetGoldEG(int goldPlus) {
  int b = Get_Money_Gold();
  const int shown = b - goldUnshownEG_;
  // What SetDataFinish saved is not paid twice; only a rest (if any) is added now.
  const int rest = std::max(0, goldPlus - goldUnshownEG_);
  goldUnshownEG_ = 0;
  if (rest > 0) Set(KEY_MONEY_GOLD, b + rest);
  CountGold(tmpMoneyGold_EG, shown, Get_Money_Gold(), 0.3f, false);
}

void DataManager::SetDataGoldReward(bool isEndGame, int value) {
  int b = Get_Money_Gold();
  Set(KEY_MONEY_GOLD, b + value);
  const int held = isEndGame ? goldUnshownEG_ : 0;
  CountGold(isEndGame ? tmpMoneyGold_EG : tmpMoneyGold, b - held, b + value - held, 0.3f, true);
}

void DataManager::WriteGold(vt::Label* label, int value) {
  if (label) label->SetText(std::to_string(value));
}

void DataManager::CountGold(vt::Label* label, int from, int to, float seconds, bool linear) {
  if (!label) return;
  // A new count replaces one still running on the same label, so two quick rewards never fight
  // over the text.
  vt::Tweens::Kill(label);
  vt::Tween t = vt::Tweens::Count(
      from, to, seconds, [label](int v) { WriteGold(label, v); }, label, label->gameObject);
  if (linear) t.SetEase(vt::Ease::Linear);
}

// ---- rating popup ----

void DataManager::CheckShowRate() {
  int c = Get(KEY_RATE_COUNT);
  int s = Get(KEY_RATE_SHOW);
  if (c < s) {
    Set(KEY_RATE_COUNT, c + 1);
    return;
  }
  SaveTogether([&] {
    Set(KEY_RATE_COUNT, 0);
    Set(KEY_RATE_SHOW, s + 2);
    return true;
  });
  onShowRate.Emit();
}

void DataManager::Set_Rate_Count(int value) { Set(KEY_RATE_COUNT, value); }
int DataManager::Get_Rate_Count() { return Get(KEY_RATE_COUNT); }
void DataManager::Set_Rate_Show(int value) { Set(KEY_RATE_SHOW, value); }
int DataManager::Get_Rate_Show() { return Get(KEY_RATE_SHOW); }

// ---- developer ----

void DataManager::TESTDATA() {
  ResetSaveData();
  SaveTogether([this] {
    for (int i = 0; i < 20; ++i) {
      SetLevel(i);
      SetLevel_BestStar(i, 3);
    }
    Set(KEY_LEVEL_SELECTED, 0);
    Set(KEY_MONEY_GOLD, 9999);
    return true;
  });
  LoadDataMoney();
}
