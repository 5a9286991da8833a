#include "ui/InfoLevel.h"

#include <algorithm>

#include "ads/AdsManager.h"
#include "art/NeonPalette.h"
#include "audio/SfxManager.h"
#include "content/DataManager.h"
#include "platform/device/Log.h"
#include "platform/engine/Transform.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/Tweens.h"
#include "platform/widgets/Label.h"
#include "ui/GameMenuManager.h"
#include "ui/MySongsMenu.h"

namespace {

SfxManager* Sfx() { return SfxManager::instance; }

constexpr float kGoldJolt = 28.f;       // interface units the gold counter jolts sideways
constexpr float kGoldJoltTime = 0.45f;  // seconds until it is back at rest

void Activate(vt::GameObject* obj, bool on) {
  if (obj) obj->SetActive(on);
}

}  // namespace

void InfoLevel::StartRun(int id, bool fromEndGame) {
  if (!onStartRun.HasSubscribers()) {
    vt::Log::Error("InfoLevel: no Loader in the scene; song " + std::to_string(id) +
                   " cannot start");
    return;
  }
  onStartRun.Emit(id, fromEndGame);
}

std::string InfoLevel::SpriteTag(int n) { return "<sprite=" + std::to_string(n) + ">"; }

// Only the exact value 1 counts as unlocked; any other value, or no DataManager, leaves the card
// locked.
bool InfoLevel::IsUnlocked() const {
  return DataManager::instance && DataManager::instance->GetLevel(idLevel) == 1;
}

void InfoLevel::SetButtons(bool unlocked) {
  Activate(ButtonPlay, unlocked);
  Activate(ButtonAds, !unlocked);
  Activate(ButtonGold, !unlocked);
  Activate(LockMark, !unlocked);
}

void InfoLevel::WriteBestStar() {
  if (BESTSTAR && DataManager::instance)
    BESTSTAR->SetText(SpriteTag(DataManager::instance->GetLevel_BestStar(idLevel)));
}

void InfoLevel::WriteSong() {
  const auto& levels = DataManager::listLevels;
  if (idLevel < 0 || static_cast<std::size_t>(idLevel) >= levels.size()) {
    vt::Log::Error("InfoLevel: level " + std::to_string(idLevel) + " is not in the catalog (" +
                   std::to_string(levels.size()) + " songs); the card keeps its template text");
  } else {
    const InfoDataLevel& song = levels[static_cast<std::size_t>(idLevel)];
    // Long titles and names fit their boxes by themselves (the template gives them a smallest
    // size), so they never run into the buttons.
    if (NAMESONG) NAMESONG->SetText(song.nameLevel);
    if (SINGER) SINGER->SetText(song.singer);
  }
  if (HEAD) HEAD->SetText(SpriteTag(idLevel));
}

void InfoLevel::KeepTemplateStars() {
  if (keptStars_ || !BESTSTAR) return;
  lockedStars_ = BESTSTAR->text;
  keptStars_ = true;
}

void InfoLevel::WriteLockedStars() {
  // Only a card that showed an unlocked song before has anything to put back.
  if (keptStars_ && BESTSTAR && BESTSTAR->text != lockedStars_) BESTSTAR->SetText(lockedStars_);
}

void InfoLevel::GetDataLevel(int id, int status) {
  KeepTemplateStars();
  idLevel = id;
  bool unlocked = IsUnlocked();
  WriteSong();
  iFav = DataManager::instance ? DataManager::instance->GetLevel_Fav(idLevel) : 0;
  isFav = iFav == 1;
  if (FAV) FAV->SetText(SpriteTag(iFav));
  if (unlocked)
    WriteBestStar();
  else
    WriteLockedStars();
  // No tag, no badge. The badge is hidden rather than taken away: the menu hands a card from
  // song to song as its list scrolls, and the next song may have a tag.
  if (STATUS) {
    if (status != 0) STATUS->SetText(SpriteTag(status - 1));
    STATUS->gameObject->SetActive(status != 0);
  }
  SetButtons(unlocked);
  if (ButtonRemove) ButtonRemove->SetActive(DataManager::IsMySong(idLevel));
}

void InfoLevel::GetDataLevel_EG(int id) {
  KeepTemplateStars();
  idLevel = id;
  bool unlocked = IsUnlocked();
  vt::DOLocalRotate(transform(), vt::Vec3(0.f), 0.f);
  WriteSong();
  if (unlocked)
    WriteBestStar();
  else
    WriteLockedStars();
  SetButtons(unlocked);
}

// Rereads only what can change while the card exists: the lock state and the best stars. Title,
// avatar and favourite mark keep what was written before.
void InfoLevel::ReloadLevel() {
  // A player's song removed in this run leaves the end-game suggestions too.
  if (DataManager::IsRemoved(idLevel)) {
    gameObject->SetActive(false);
    return;
  }
  bool unlocked = IsUnlocked();
  SetButtons(unlocked);
  if (unlocked) WriteBestStar();
}

void InfoLevel::Button_Play_Click() {
  if (Sfx()) Sfx()->SFX_Play();
  StartRun(idLevel, false);
}

void InfoLevel::Button_Play_EG_Click() {
  if (Sfx()) Sfx()->SFX_Play();
  StartRun(idLevel, true);
}

void InfoLevel::Button_Ads_Click() {
  if (Sfx()) Sfx()->SFX_Click();
  adLevel_ = idLevel;
  if (AdsManager::instance)
    AdsManager::instance->ShowAd_Level(this);
  else
    vt::Log::Error("InfoLevel.Button_Ads_Click: no AdsManager in the scene");
}

void InfoLevel::Button_Ads_EG_Click() {
  if (Sfx()) Sfx()->SFX_Click();
  adLevel_ = idLevel;
  if (AdsManager::instance)
    AdsManager::instance->ShowAd_Level_EG(this);
  else
    vt::Log::Error("InfoLevel.Button_Ads_EG_Click: no AdsManager in the scene");
}

int InfoLevel::UnlockAsked() {
  // The menu hands its cards from song to song as the list scrolls, so by the time the reward
  // comes this card may show another song: the reward is for the song the ad was asked for.
  const int asked = adLevel_ >= 0 ? adLevel_ : idLevel;
  adLevel_ = -1;
  if (asked == idLevel)
    UnlockLevel();
  else if (DataManager::instance)
    DataManager::instance->SetLevel(asked);
  return asked;
}

void InfoLevel::AdsDone_Unlock() {
  const int id = UnlockAsked();
  if (Sfx()) Sfx()->SFX_Play();
  StartRun(id, false);
}

void InfoLevel::AdsDone_Unlock_EG() {
  const int id = UnlockAsked();
  if (Sfx()) Sfx()->SFX_Play();
  StartRun(id, true);
}

void InfoLevel::NotEnoughGoldCue(vt::Label* gold) {
  static vt::Tween cue;
  if (!gold) return;
  // A second click lands the first jolt first, so the counter always comes back to rest.
  if (cue.IsActive()) cue.Complete();
  vt::GameObject* counter =
      gold->gameObject->parent() ? gold->gameObject->parent() : gold->gameObject;
  const vt::Color colour = gold->color;
  gold->color = vt::NeonPalette::Red;
  cue = vt::DOPunchPosition(counter->transform, vt::Vec3(kGoldJolt, 0.f, 0.f), kGoldJoltTime, 12,
                            0.6f)
            .OnComplete([gold, colour] { gold->color = colour; });
}

void InfoLevel::Button_Gold_Click() {
  // BuyLevel charges the price and unlocks the song in one saved change, or plays the
  // not-enough-gold sound and changes nothing.
  if (!DataManager::instance) return;
  if (!DataManager::instance->BuyLevel(idLevel)) {
    if (DataManager::instance->Get_Money_Gold() < DataManager::kPriceLevel)
      NotEnoughGoldCue(DataManager::instance->tmpMoneyGold);
    return;
  }
  UnlockLevel();
  if (Sfx()) Sfx()->SFX_GoldDown();
  StartRun(idLevel, false);
}

void InfoLevel::Button_Gold_EG_Click() {
  if (!DataManager::instance) return;
  if (!DataManager::instance->BuyLevel(idLevel)) {
    if (DataManager::instance->Get_Money_Gold() < DataManager::kPriceLevel)
      NotEnoughGoldCue(DataManager::instance->tmpMoneyGold_EG);
    return;
  }
  UnlockLevel();
  if (Sfx()) Sfx()->SFX_GoldDown();
  StartRun(idLevel, true);
}

// The data is set first, because WriteBestStar at the end reads the song's stars back from the
// DataManager.
void InfoLevel::UnlockLevel() {
  if (DataManager::instance) DataManager::instance->SetLevel(idLevel);
  Activate(ButtonPlay, true);
  Activate(ButtonGold, false);
  Activate(ButtonAds, false);
  Activate(LockMark, false);
  // The star label of a locked card still holds the locked picture; an unlocked card must show
  // its stars at once, not only after the next refresh (which a failed download never brings).
  WriteBestStar();
}

// isFav leads and iFav is derived from it, so the two stay in step. The new mark goes to the
// DataManager before the menu is told of the change.
void InfoLevel::ButtonFAV_Click() {
  isFav = !isFav;
  iFav = isFav ? 1 : 0;
  if (Sfx()) Sfx()->SFX_Click();
  if (DataManager::instance) DataManager::instance->SetLevel_Fav(idLevel, iFav);
  if (GameMenuManager::instance) GameMenuManager::instance->ChangeFav(idLevel, isFav, gameObject);
  if (FAV) FAV->SetText(SpriteTag(iFav));
}

// The card keeps no confirmation state; MySongsMenu counts the clicks and answers through
// SetRemoveAsked.
void InfoLevel::Button_Remove_Click() {
  if (MySongsMenu::instance)
    MySongsMenu::instance->ButtonRemove_Click(this);
  else
    vt::Log::Error("InfoLevel: no MySongsMenu in the scene; the song stays");
}

void InfoLevel::SetRemoveAsked(bool asked) {
  if (!ButtonRemove) return;
  if (vt::Label* caption = ButtonRemove->GetComponentInChildren<vt::Label>(true))
    caption->SetText(asked ? "SURE?" : "REMOVE");
}
