// InfoLevel: one song card — the song's avatar, title, singer, best stars, favourite mark and
// catalog tag badge, and either a Play button (song unlocked) or two unlock buttons (a rewarded ad,
// or 500 gold). The same component serves the song menu's cards (GetDataLevel and the plain
// buttons) and the end-game screen's suggestion cards (GetDataLevel_EG and the _EG buttons, which
// start the run straight from the end-game screen). The picture labels hold "<sprite=N>" tags
// drawn from their sprite sets: avatars by level id, star counts 0..3, marks 0/1, badges 0 new /
// 1 hot. A locked card never writes its best stars; the template's content stays (or comes back,
// on a card filled again for another song) until the unlock writes them.
//
// A card learns of an unlock made on a card of the other list only at its next ReloadLevel.
// Needs: widgets (Label), DataManager (progress, listLevels), AdsManager, GameMenuManager,
// SfxManager. The play loader sits a layer up: a run is asked for through onStartRun, which the
// card template subscribes. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"

namespace vt {
class Label;
}

class InfoLevel : public vt::Component {
 public:
  // Scene references, wired in the card template.
  vt::Label* HEAD = nullptr;      // avatar, "<sprite=idLevel>"
  vt::Label* NAMESONG = nullptr;  // title
  vt::Label* SINGER = nullptr;    // singer
  vt::Label* BESTSTAR = nullptr;  // best star count, "<sprite=0..3>"
  vt::Label* FAV = nullptr;       // favourite mark, "<sprite=0|1>"
  vt::Label* STATUS = nullptr;    // catalog tag badge; hidden on a song without a tag
  vt::GameObject* ButtonPlay = nullptr;
  vt::GameObject* ButtonAds = nullptr;
  vt::GameObject* ButtonGold = nullptr;
  // Optional: a padlock shown over the avatar while the song is locked (follows the buttons).
  vt::GameObject* LockMark = nullptr;
  // Optional, menu cards: takes a player's own song out (shown on those cards only).
  vt::GameObject* ButtonRemove = nullptr;

  std::int32_t idLevel = 0;  // the song's position in the catalog
  std::int32_t iFav = 0;     // favourite mark as saved: 1 marked, 0 not
  bool isFav = false;        // iFav == 1
  // A run of the song is asked for, from the menu or (fromEndGame) from the end-game screen.
  vt::Event<std::int32_t, bool> onStartRun;

  void GetDataLevel(int idLevel, int status);
  void GetDataLevel_EG(int idLevel);
  void ReloadLevel();

  void Button_Play_Click();
  void Button_Ads_Click();
  void Button_Gold_Click();
  void ButtonFAV_Click();
  void Button_Play_EG_Click();
  void Button_Ads_EG_Click();
  void Button_Gold_EG_Click();

  // The player's own songs: REMOVE asks once, then MySongsMenu takes the song out.
  void Button_Remove_Click();
  void SetRemoveAsked(bool asked);

  void AdsDone_Unlock();
  void AdsDone_Unlock_EG();

  void UnlockLevel();

  // "<sprite=" n ">".
  static std::string SpriteTag(int n);
  // A gold price clicked without enough gold: besides the sound, the gold counter beside `gold`
  // jolts sideways and flashes red, so a player with the sound off sees why nothing happened.
  static void NotEnoughGoldCue(vt::Label* gold);

 private:
  bool IsUnlocked() const;
  void SetButtons(bool unlocked);
  void WriteBestStar();
  void WriteSong();
  // The template's star picture (what a locked card shows), kept at the first fill so that a
  // card filled again for a locked song shows it instead of the previous song's stars.
  void KeepTemplateStars();
  void WriteLockedStars();
  // Unlocks the song an ad was asked for from this card; returns its level id.
  int UnlockAsked();
  // Asks for a run of level id (the play loader answers onStartRun).
  void StartRun(int id, bool fromEndGame);

  std::string lockedStars_;
  bool keptStars_ = false;
  int adLevel_ = -1;  // the song whose unlock ad this card asked for, -1 for none
};
