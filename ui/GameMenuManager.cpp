/*
 * Builds the song cards and keeps two parallel vectors of them, objects and components, indexed by
 * level id, plus the id lists that decide which tabs show a card. SpawnCard is the shared builder:
 * SpawnLevel runs it over the whole catalog, AddLevel for one later song. Switching tabs only
 * toggles the visibility of existing cards against those lists. LoadData starts the build and
 * needs empty lists, since SpawnCard appends without clearing.
 */
#include "ui/GameMenuManager.h"

#include <algorithm>
#include <string>

#include "ads/AdsManager.h"
#include "audio/SfxManager.h"
#include "content/DataManager.h"
#include "platform/device/Log.h"
#include "platform/engine/Transform.h"
#include "ui/InfoLevel.h"

void GameMenuManager::LoadData() {
  isLoadDone = false;
  StartCoroutine(SpawnLevel());
}

vt::Routine GameMenuManager::SpawnLevel() {
  const auto& levels = DataManager::listLevels;
  // An empty catalog is no error even without a template: the loop below then has nothing to do.
  if (!levels.empty() && !LevelPrefab) {
    vt::Log::Error("GameMenuManager: no card template in the scene; the song list stays empty");
    // The flag means the pass has ended, so it is set here too, although no card exists.
    isLoadDone = true;
    co_return;
  }
  for (std::size_t k = 0; k < levels.size(); ++k) {
    const int id = static_cast<int>(k);
    // SpawnCard returns null in two cases, told apart by the list size. At k = 5, a size still 5
    // means no object was made and the build stops; a size of 6 means a card without InfoLevel
    // holds the slot and the build goes on.
    if (!SpawnCard(id) && lstLevel.size() <= k) {
      vt::Log::Error("GameMenuManager: the card template made nothing; the list stops at " +
                     std::to_string(id) + " songs");
      break;
    }
  }
  isLoadDone = true;
  co_return;
}

// Appends to both card vectors, so the caller must pass an id equal to their current size and
// below the catalog's size. A null result does not by itself mean that nothing was appended.
InfoLevel* GameMenuManager::SpawnCard(int id) {
  const auto& levels = DataManager::listLevels;
  const std::size_t k = static_cast<std::size_t>(id);
  vt::GameObject* card = vt::Instantiate(LevelPrefab, nullptr);
  if (!card) return nullptr;
  if (Content) card->transform.SetParent(Content, true);
  vt::Vec3 p = card->transform.localPosition;
  // Depth and scale are set after the card joins its parent, so they end at 0 and 1 whatever the
  // parenting did to them.
  card->transform.localPosition = vt::Vec3(p.x, p.y, 0.f);
  card->transform.localScale = vt::Vec3(1.f);
  const int status = levels[k].status;
  lstLevel.push_back(card);
  if (status == 2)
    lstLevelHot.push_back(id);
  else if (status == 1)
    lstLevelNew.push_back(id);
  // The own-song and favourite marks are independent of the status, so one id can stand in several
  // lists.
  if (DataManager::IsMySong(id)) lstLevelMine.push_back(id);
  if (DataManager::instance && DataManager::instance->GetLevel_Fav(id) == 1)
    lstLevelFavorite.push_back(id);
  InfoLevel* info = card->GetComponent<InfoLevel>();
  if (!info) {
    // The list positions must keep matching level ids, so the card stays, unfilled.
    vt::Log::Error("GameMenuManager: the card template has no InfoLevel; card " +
                   std::to_string(id) + " stays empty");
  } else {
    info->GetDataLevel(id, status);
  }
  // Pushed even when null, to keep this vector in step with lstLevel.
  lstInfoLevel.push_back(info);
  if (onCardSpawned && info) onCardSpawned(id, info);
  return info;
}

bool GameMenuManager::TabShows(int idMenu, int id) const {
  auto has = [id](const std::vector<std::int32_t>& l) {
    return std::find(l.begin(), l.end(), id) != l.end();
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
  if (id < 0 || static_cast<std::size_t>(id) >= DataManager::listLevels.size() || !LevelPrefab)
    return;
  // Cards keep their place by level id: fill any gap first (never expected).
  while (lstLevel.size() < static_cast<std::size_t>(id)) {
    lstLevel.push_back(nullptr);
    lstInfoLevel.push_back(nullptr);
  }
  // A slot emptied by RemoveLevel counts as taken too, so a removed id is not built again.
  if (lstLevel.size() > static_cast<std::size_t>(id)) return;  // already has its card
  if (!SpawnCard(id)) {
    vt::Log::Error("GameMenuManager: the card template made nothing for level " +
                   std::to_string(id));
    return;
  }
  // SpawnCard ignores the current tab, so visibility is settled here.
  if (vt::GameObject* card = lstLevel[static_cast<std::size_t>(id)])
    card->SetActive(TabShows(idMenuToped, id));
}

void GameMenuManager::RemoveLevel(int id) {
  if (id < 0 || static_cast<std::size_t>(id) >= lstLevel.size()) return;
  const std::size_t k = static_cast<std::size_t>(id);
  // The slot stays (null) so every later card keeps its level id; the tabs skip empty slots.
  if (vt::GameObject* card = lstLevel[k]) card->engine().Destroy(card);
  lstLevel[k] = nullptr;
  lstInfoLevel[k] = nullptr;
  // The hook runs once both slots are null but while the id is still in the tab lists.
  if (onCardRemoved) onCardRemoved(id);
  for (auto* l : {&lstLevelHot, &lstLevelNew, &lstLevelFavorite, &lstLevelMine})
    l->erase(std::remove(l->begin(), l->end(), id), l->end());
}

void GameMenuManager::ButtonMenuTop(int idMenu) {
  if (idMenu == idMenuToped) return;
  if (idMenu < 0 || static_cast<std::size_t>(idMenu) >= lstFrameOn.size()) {
    vt::Log::Error("GameMenuManager.ButtonMenuTop: no tab " + std::to_string(idMenu));
    return;
  }
  if (SfxManager::instance) SfxManager::instance->SFX_Click_Status();
  if (lstFrameOn[idMenu]) lstFrameOn[idMenu]->SetActive(true);
  if (idMenuToped >= 0 && static_cast<std::size_t>(idMenuToped) < lstFrameOn.size() &&
      lstFrameOn[idMenuToped])
    lstFrameOn[idMenuToped]->SetActive(false);
  // Updated only after the old highlight is off, because the lines above still need the previous
  // tab's id.
  idMenuToped = idMenu;
  switch (idMenu) {
    case 4:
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
      for (vt::GameObject* card : lstLevel)
        if (card) card->SetActive(true);
      break;
  }
}

void GameMenuManager::ShowLevelOther(const std::vector<std::int32_t>& lstLevelOther) {
  vt::Log::Info("lstLevelOther: " + std::to_string(lstLevelOther.size()));
  std::size_t i = 0;
  for (std::size_t k = 0; k < lstLevel.size(); ++k) {
    // Cursor i waits on the next listed id. With {2, 5} it stays at 0 until k = 2, moves to 1, and
    // matches again at k = 5. It advances over an empty slot as well, otherwise later ids would
    // not match.
    bool show = i < lstLevelOther.size() && lstLevelOther[i] == static_cast<std::int32_t>(k);
    if (show) ++i;
    if (lstLevel[k]) lstLevel[k]->SetActive(show);
  }
}

void GameMenuManager::ButtonAds_GoldMenu() {
  if (SfxManager::instance) SfxManager::instance->SFX_Click();
  if (AdsManager::instance)
    AdsManager::instance->ShowAd_GoldMenu();
  else
    vt::Log::Error("GameMenuManager.ButtonAds_GoldMenu: no AdsManager in the scene");
}

void GameMenuManager::ChangeFav(int id, bool isAdd, vt::GameObject* Level) {
  auto& fav = lstLevelFavorite;
  if (!isAdd) {
    auto it = std::find(fav.begin(), fav.end(), id);
    if (it != fav.end()) fav.erase(it);
    // On the favourites tab the card disappears at once, without another filter pass.
    if (isShowFAV && Level) Level->SetActive(false);
    return;
  }
  // A mark already listed stays listed once: a duplicate would stall the merge pass of the
  // favourites tab at that id and hide every later favourite.
  if (std::find(fav.begin(), fav.end(), id) != fav.end()) return;
  // Before the first greater id, so the list stays ascending whatever the order of marking.
  auto it = std::find_if(fav.begin(), fav.end(), [id](std::int32_t v) { return v > id; });
  // With {2, 7} and id 5 the insertion point is 7, giving {2, 5, 7}; id 9 finds no greater entry
  // and goes to the end.
  fav.insert(it, id);
}

void GameMenuManager::ReloadMenu() {
  gameObject->SetActive(true);
  for (InfoLevel* info : lstInfoLevel)
    if (info) info->ReloadLevel();
}
