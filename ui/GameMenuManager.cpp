/*
 * Keeps the song menu as lists of ascending level ids and lets a recycled list turn the ids in
 * lstShown into cards. SpawnLevel has to run first: it hooks up the list's callbacks, sizes gone_
 * (whose length is the song count) and sorts the songs into the tab lists. Switching tabs, adding,
 * removing or unmarking a song then edits lstShown and ends in RowsChanged, which passes on the
 * new row count. Reveal and CardOf go the other way, from a level id back to a card.
 */
#include "ui/GameMenuManager.h"

#include <algorithm>
#include <string>

#include "ads/AdsManager.h"
#include "audio/SfxManager.h"
#include "content/DataManager.h"
#include "platform/device/Log.h"
#include "platform/engine/Transform.h"
#include "platform/widgets/RecycledList.h"
#include "ui/InfoLevel.h"
#include "ui/MySongsMenu.h"

void GameMenuManager::LoadData() {
  // Cleared before the start, because SpawnLevel never suspends and sets the flag itself; clearing
  // it afterwards could wipe out that result.
  isLoadDone = false;
  StartCoroutine(SpawnLevel());
}

// Appends without sorting or looking for duplicates, so callers must pass each id once and in
// increasing order. A song can land in several lists, for example hot and favourite.
void GameMenuManager::Classify(int id) {
  const auto& levels = DataManager::listLevels;
  const int status = levels[static_cast<std::size_t>(id)].status;
  if (status == 2)
    lstLevelHot.push_back(id);
  else if (status == 1)
    lstLevelNew.push_back(id);
  if (DataManager::IsMySong(id)) lstLevelMine.push_back(id);
  if (DataManager::instance && DataManager::instance->GetLevel_Fav(id) == 1)
    lstLevelFavorite.push_back(id);
}

vt::Routine GameMenuManager::SpawnLevel() {
  const auto& levels = DataManager::listLevels;
  // An empty catalog needs no template and loads normally with zero rows.
  if (!levels.empty() && !LevelPrefab) {
    vt::Log::Error("GameMenuManager: no card template in the scene; the song list stays empty");
    // Loading counts as finished even on failure, so code watching the flag is not left waiting.
    isLoadDone = true;
    co_return;
  }
  if (List) {
    List->make = [this](vt::GameObject*) { return MakeCard(); };
    // Keyed by level id rather than row, which lets CardOf find a song's card whatever row the
    // current tab gives it.
    List->keyOf = [this](int row) { return lstShown[static_cast<std::size_t>(row)]; };
    List->fill = [this](vt::GameObject* card, int id) { FillCard(card, id); };
  } else if (!levels.empty()) {
    vt::Log::Error("GameMenuManager: the song list has no row list; no card is shown");
  }
  gone_.assign(levels.size(), 0);
  lstShown.clear();
  lstShown.reserve(levels.size());
  // Ids are visited in increasing order, which is what leaves lstShown and the lists filled by
  // Classify ascending.
  for (std::size_t k = 0; k < levels.size(); ++k) {
    const int id = static_cast<int>(k);
    Classify(id);
    lstShown.push_back(id);
  }
  RowsChanged();
  isLoadDone = true;
  co_return;
}

vt::GameObject* GameMenuManager::MakeCard() {
  vt::GameObject* card = LevelPrefab ? vt::Instantiate(LevelPrefab, nullptr) : nullptr;
  if (!card) {
    // MakeCard can be called again after a failure, so the error is logged only the first time.
    if (!warnedTemplate_)
      vt::Log::Error(
          "GameMenuManager: the card template made nothing; the list shows no more "
          "cards");
    warnedTemplate_ = true;
    return nullptr;
  }
  if (Content) card->transform.SetParent(Content, true);
  vt::Vec3 p = card->transform.localPosition;
  card->transform.localPosition = vt::Vec3(p.x, p.y, 0.f);
  card->transform.localScale = vt::Vec3(1.f);
  // Such a card is still returned; FillCard and Cards skip it.
  if (!card->GetComponent<InfoLevel>())
    vt::Log::Error("GameMenuManager: the card template has no InfoLevel; its cards stay empty");
  return card;
}

void GameMenuManager::FillCard(vt::GameObject* card, int id) {
  InfoLevel* info = card ? card->GetComponent<InfoLevel>() : nullptr;
  if (!info) return;
  info->GetDataLevel(id, DataManager::listLevels[static_cast<std::size_t>(id)].status);
  // A card that showed another song may still carry that song's question.
  info->SetRemoveAsked(MySongsMenu::instance && MySongsMenu::instance->IsRemoveAsked(id));
}

void GameMenuManager::RowsChanged() {
  if (List) List->SetRowCount(static_cast<int>(lstShown.size()));
}

InfoLevel* GameMenuManager::CardOf(int id) const {
  vt::GameObject* card = List ? List->ObjectOf(id) : nullptr;
  return card ? card->GetComponent<InfoLevel>() : nullptr;
}

InfoLevel* GameMenuManager::Reveal(int id) {
  if (!isLoadDone || id < 0 || id >= songCount() || gone_[static_cast<std::size_t>(id)])
    return nullptr;
  // Relies on lstShown being ascending. With rows {2, 5, 9}, id 5 is found at row 1, while id 6
  // stops at 9, does not match and falls through to the spare card.
  auto it = std::lower_bound(lstShown.begin(), lstShown.end(), id);
  if (it != lstShown.end() && *it == id) {
    if (!List) return nullptr;
    // Scrolling comes before the lookup because a row far from the view has no card to return.
    List->ScrollTo(static_cast<int>(it - lstShown.begin()));
    return CardOf(id);
  }
  // One spare card serves all unlisted songs, so a pointer returned earlier shows the new song
  // after the next such call.
  if (!spare_) spare_ = MakeCard();
  InfoLevel* info = spare_ ? spare_->GetComponent<InfoLevel>() : nullptr;
  if (!info) return nullptr;
  spare_->SetActive(false);
  FillCard(spare_, id);
  return info;
}

std::vector<InfoLevel*> GameMenuManager::Cards() const {
  std::vector<InfoLevel*> out;
  if (List)
    for (const auto& slot : List->slots())
      if (InfoLevel* info = slot.object->GetComponent<InfoLevel>()) out.push_back(info);
  if (spare_)
    if (InfoLevel* info = spare_->GetComponent<InfoLevel>()) out.push_back(info);
  return out;
}

// The tab numbers must match the switch in ButtonMenuTop. The binary search needs ascending lists.
bool GameMenuManager::TabShows(int idMenu, int id) const {
  auto has = [id](const std::vector<std::int32_t>& l) {
    return std::binary_search(l.begin(), l.end(), id);
  };
  switch (idMenu) {
    case 1:
      return has(lstLevelNew);
    case 2:
      return has(lstLevelHot);
    case 3:
      return has(lstLevelFavorite);
    case 4:
      return has(lstLevelMine);
    default:
      return true;
  }
}

void GameMenuManager::AddLevel(int id) {
  if (id < 0 || static_cast<std::size_t>(id) >= DataManager::listLevels.size()) return;
  if (id < songCount()) return;  // already has its row
  // Rows keep their place by level id: ids skipped over (never expected) stay empty.
  while (songCount() < id) gone_.push_back(1);
  // With 10 songs and id 12, the loop above marks 10 and 11 as gone, and this entry makes 12 live,
  // so songCount() becomes 13.
  gone_.push_back(0);
  // Must precede TabShows, which searches the lists this call fills.
  Classify(id);
  // The newest id is the largest, so the rows stay ascending.
  if (TabShows(idMenuToped, id)) {
    lstShown.push_back(id);
    RowsChanged();
  }
}

void GameMenuManager::RemoveLevel(int id) {
  if (id < 0 || id >= songCount()) return;
  // The entry is marked rather than erased, since gone_ is indexed by level id and erasing would
  // shift the later songs.
  gone_[static_cast<std::size_t>(id)] = 1;
  // Its card leaves at once; the rows below close up at the next layout.
  if (InfoLevel* card = CardOf(id)) card->gameObject->SetActive(false);
  for (auto* l : {&lstShown, &lstLevelHot, &lstLevelNew, &lstLevelFavorite, &lstLevelMine})
    l->erase(std::remove(l->begin(), l->end(), id), l->end());
  RowsChanged();
}

void GameMenuManager::ButtonMenuTop(int idMenu) {
  if (idMenu == idMenuToped) return;
  // The frame list also bounds the valid tabs: tab 4 opens only if lstFrameOn has at least five
  // entries, though an entry itself may be null.
  if (idMenu < 0 || static_cast<std::size_t>(idMenu) >= lstFrameOn.size()) {
    vt::Log::Error("GameMenuManager.ButtonMenuTop: no tab " + std::to_string(idMenu));
    return;
  }
  if (SfxManager::instance) SfxManager::instance->SFX_Click_Status();
  if (lstFrameOn[idMenu]) lstFrameOn[idMenu]->SetActive(true);
  if (idMenuToped >= 0 && static_cast<std::size_t>(idMenuToped) < lstFrameOn.size() &&
      lstFrameOn[idMenuToped])
    lstFrameOn[idMenuToped]->SetActive(false);
  idMenuToped = idMenu;
  switch (idMenu) {
    case 4:
      // ChangeFav reads this flag to decide whether unmarking a song also removes its row, so each
      // case sets it.
      isShowFAV = false;
      ShowLevelOther(lstLevelMine);
      break;
    case 3:
      isShowFAV = true;
      ShowLevelOther(lstLevelFavorite);
      break;
    case 2:
      isShowFAV = false;
      ShowLevelOther(lstLevelHot);
      break;
    case 1:
      isShowFAV = false;
      ShowLevelOther(lstLevelNew);
      break;
    default:
      isShowFAV = false;
      // Tab 0 has no id list of its own; its rows are rebuilt from the ids not marked gone.
      lstShown.clear();
      for (int k = 0; k < songCount(); ++k)
        if (!gone_[static_cast<std::size_t>(k)]) lstShown.push_back(k);
      RowsChanged();
      break;
  }
}

// The argument must be ascending, free of duplicates and not lstShown itself, which is cleared
// before the argument is read.
void GameMenuManager::ShowLevelOther(const std::vector<std::int32_t>& lstLevelOther) {
  vt::Log::Info("lstLevelOther: " + std::to_string(lstLevelOther.size()));
  // One merge pass over the level ids: a song is listed when the cursor's id is its own.
  lstShown.clear();
  std::size_t i = 0;
  for (int k = 0; k < songCount() && i < lstLevelOther.size(); ++k) {
    // For {2, 5}, k passes 0 and 1, matches 2, passes 3 and 4, matches 5, and the loop ends. Given
    // {5, 2}, the cursor would wait for 2 after k had passed it, and that song would be missing.
    if (lstLevelOther[i] != k) continue;
    ++i;
    // Tested after the cursor has moved on, so a removed id is skipped without blocking those
    // behind it.
    if (!gone_[static_cast<std::size_t>(k)]) lstShown.push_back(k);
  }
  RowsChanged();
}

void GameMenuManager::ButtonAds_GoldMenu() {
  if (SfxManager::instance) SfxManager::instance->SFX_Click();
  if (AdsManager::instance)
    AdsManager::instance->ShowAd_GoldMenu();
  else
    vt::Log::Error("GameMenuManager.ButtonAds_GoldMenu: no AdsManager in the scene");
}

// Updates only the menu's lists; the mark is not saved here. Marking leaves lstShown alone, so a
// new favourite gets its row when that tab is next opened.
void GameMenuManager::ChangeFav(int id, bool isAdd, vt::GameObject* Level) {
  auto& fav = lstLevelFavorite;
  if (!isAdd) {
    auto it = std::find(fav.begin(), fav.end(), id);
    if (it != fav.end()) fav.erase(it);
    if (isShowFAV) {
      // The card leaves the favourites view at once, and its row with it.
      if (Level) Level->SetActive(false);
      lstShown.erase(std::remove(lstShown.begin(), lstShown.end(), id), lstShown.end());
      RowsChanged();
    }
    return;
  }
  // A mark already listed stays listed once: a duplicate would stall the merge pass of the
  // favourites tab at that id and hide every later favourite.
  if (std::find(fav.begin(), fav.end(), id) != fav.end()) return;
  // Before the first greater id, so the list stays ascending whatever the order of marking.
  auto it = std::find_if(fav.begin(), fav.end(), [id](std::int32_t v) { return v > id; });
  // Marking 5 in {2, 9} inserts before 9; with no greater id the position is the end, and the id
  // is appended.
  fav.insert(it, id);
}

// Refreshes the cards already made, including the hidden spare, and leaves the rows as they are.
// Slots with a negative key are passed over.
void GameMenuManager::ReloadMenu() {
  gameObject->SetActive(true);
  // Cards made later are filled from the saved progress as they come into view.
  if (List)
    for (const auto& slot : List->slots())
      if (slot.key >= 0)
        if (InfoLevel* info = slot.object->GetComponent<InfoLevel>()) info->ReloadLevel();
  if (spare_)
    if (InfoLevel* info = spare_->GetComponent<InfoLevel>()) info->ReloadLevel();
}
