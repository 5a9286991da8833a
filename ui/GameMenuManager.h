// GameMenuManager: the song menu. One card per catalog song, in catalog order, inside a scrolling
// list, built once per app run during the boot (SpawnLevel never waits, so the whole list exists
// in the frame it is started) and afterwards only refreshed (ReloadMenu after each run). Four
// tabs filter the list: all songs, new, hot and the player's favourites; the favourites stay in
// ascending level-id order however they were marked, so that tab always reads in catalog order.
// A fifth tab (id 4) lists the player's own songs, which follow the catalog's.
// A button offers 100 gold for watching a rewarded ad.
//
// The tab filter is one merge pass over the cards against an ascending id list (ShowLevelOther),
// which is why every id list here is kept ascending without duplicates.
//
// Needs: engine (templates, routines), DataManager (favourite marks, listLevels), InfoLevel,
// SfxManager, AdsManager, Log. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"

class InfoLevel;

class GameMenuManager : public vt::Manager<GameMenuManager> {
 public:
  // Scene data.
  vt::Template LevelPrefab;                 // the menu's card template (carries an InfoLevel)
  vt::Transform* Content = nullptr;         // the scrolling list's container; cards go under it
  std::vector<vt::GameObject*> lstFrameOn;  // highlight frame of each tab, by tab id 0..3

  std::vector<InfoLevel*> lstInfoLevel;        // card components, catalog order
  std::vector<vt::GameObject*> lstLevel;       // card objects; entry k is level id k
  std::vector<std::int32_t> lstLevelHot;       // ids tagged hot (2), ascending
  std::vector<std::int32_t> lstLevelNew;       // ids tagged new (1), ascending
  std::vector<std::int32_t> lstLevelFavorite;  // marked ids, ascending at all times
  std::vector<std::int32_t> lstLevelMine;      // the player's own songs, ascending
  bool isShowFAV = false;                      // the favourites tab is current
  std::int32_t idMenuToped = 0;                // current tab id
  bool isLoadDone = false;                     // every card has been built

  // Scene hook, called for each card right after it is filled (the scene registers the card's
  // names for the automation driver there).
  std::function<void(int idLevel, InfoLevel* card)> onCardSpawned;
  // Scene hook, called when a card is taken away (its names must stop resolving).
  std::function<void(int idLevel)> onCardRemoved;

  void LoadData();
  vt::Routine SpawnLevel();
  void ButtonMenuTop(int idMenu);
  void ShowLevelOther(const std::vector<std::int32_t>& lstLevelOther);
  void ButtonAds_GoldMenu();
  void ChangeFav(int id, bool isAdd, vt::GameObject* Level);
  void ReloadMenu();

  // The player's own songs, added and removed while the game runs. AddLevel builds the card of a
  // song just appended to the catalog list and shows it if the current tab lists it; RemoveLevel
  // takes a card away (its id stays unused until the next start, so no other card moves).
  void AddLevel(int id);
  void RemoveLevel(int id);

 private:
  // One card for level id, as SpawnLevel makes them; nullptr when the template fails.
  InfoLevel* SpawnCard(int id);
  // Whether tab idMenu lists level id.
  bool TabShows(int idMenu, int id) const;
};
