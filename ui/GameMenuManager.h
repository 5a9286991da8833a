// GameMenuManager: the song menu. Every catalog song has a row in a scrolling list, in catalog
// order; the rows are plain data (level ids), and cards exist only for the rows in view plus a
// margin (vt::RecycledList on Content), handed from row to row as the list scrolls. So the
// boot's SpawnLevel reads the catalog and the saved marks once (it never waits, so the whole list
// is there in the frame it is started), and a catalog of any length costs a dozen cards.
// Afterwards the rows are only refreshed (ReloadMenu after each run). Four tabs filter the list:
// all songs, new, hot and the player's favourites; the favourites stay in ascending level-id order
// however they were marked, so that tab always reads in catalog order. A fifth tab (id 4) lists
// the player's own songs, which follow the catalog's.
// A button offers 100 gold for watching a rewarded ad.
//
// The tab filter is one merge pass over the level ids against an ascending id list
// (ShowLevelOther), which is why every id list here is kept ascending without duplicates.
//
// Needs: engine (templates, routines), widgets (RecycledList), DataManager (favourite marks,
// listLevels), InfoLevel, SfxManager, AdsManager, Log. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"

class InfoLevel;

namespace vt {
class RecycledList;
}

class GameMenuManager : public vt::Manager<GameMenuManager> {
 public:
  // Scene data.
  vt::Template LevelPrefab;                 // the menu's card template (carries an InfoLevel)
  vt::Transform* Content = nullptr;         // the scrolling list's container; cards go under it
  vt::RecycledList* List = nullptr;         // on Content: the cards of the rows near the view
  std::vector<vt::GameObject*> lstFrameOn;  // highlight frame of each tab, by tab id 0..3

  std::vector<std::int32_t> lstShown;          // the rows: ids the current tab lists, ascending
  std::vector<std::int32_t> lstLevelHot;       // ids tagged hot (2), ascending
  std::vector<std::int32_t> lstLevelNew;       // ids tagged new (1), ascending
  std::vector<std::int32_t> lstLevelFavorite;  // marked ids, ascending at all times
  std::vector<std::int32_t> lstLevelMine;      // the player's own songs, ascending
  bool isShowFAV = false;                      // the favourites tab is current
  std::int32_t idMenuToped = 0;                // current tab id
  bool isLoadDone = false;                     // every song has its row

  void LoadData();
  vt::Routine SpawnLevel();
  void ButtonMenuTop(int idMenu);
  void ShowLevelOther(const std::vector<std::int32_t>& lstLevelOther);
  void ButtonAds_GoldMenu();
  void ChangeFav(int id, bool isAdd, vt::GameObject* Level);
  void ReloadMenu();

  // The player's own songs, added and removed while the game runs. AddLevel gives a song just
  // appended to the catalog list its row, listed if the current tab lists it; RemoveLevel takes
  // a row away (its id stays unused until the next start, so no other song's id moves).
  void AddLevel(int id);
  void RemoveLevel(int id);

  // Songs with a level id here (the catalog's count at boot plus those added since).
  int songCount() const { return static_cast<int>(gone_.size()); }
  // The card showing level id now; null while its row is away from the view or not listed.
  InfoLevel* CardOf(int id) const;
  // A card for level id, whatever the list shows: a listed song's row is scrolled into view
  // (as little as needed) and its card returned; a song the current tab does not list gets a
  // card of its own that stays hidden, as that song's card would be. Null for an id without a
  // song, a removed one, or before the list is loaded. This is how the automation driver and
  // keyboard-free callers reach any song by index.
  InfoLevel* Reveal(int id);
  // Every card made so far, whatever song each shows now.
  std::vector<InfoLevel*> Cards() const;

 private:
  // A new card under Content; nullptr when the template fails.
  vt::GameObject* MakeCard();
  void FillCard(vt::GameObject* card, int id);
  // Whether tab idMenu lists level id.
  bool TabShows(int idMenu, int id) const;
  // The list learns that lstShown changed.
  void RowsChanged();
  // Adds id to the id lists its catalog tag, owner and saved mark put it in.
  void Classify(int id);

  std::vector<char> gone_;           // by level id: removed in this run
  vt::GameObject* spare_ = nullptr;  // the hidden card of a song the tab does not list
  bool warnedTemplate_ = false;
};
