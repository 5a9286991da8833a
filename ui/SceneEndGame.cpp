#include "ui/SceneEndGame.h"

#include <algorithm>
#include <cstddef>

#include "ads/AdsManager.h"
#include "audio/SfxManager.h"
#include "content/DataManager.h"
#include "platform/device/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/RecycledList.h"
#include "run/CameraFollow.h"
#include "run/GamePlayManager.h"
#include "run/PlayerController.h"
#include "run/SpawnNode.h"
#include "run/TubeController.h"
#include "ui/InfoLevel.h"

namespace {

// Caps the stars a run can show and limits how many star images ResetEndGame clears.
constexpr std::size_t kStarCount = 3;

// The image is passed as the tween's target, which is how StopReveal finds this fade and kills it.
vt::Tween DOFade(vt::Image& img, float to, float duration) {
  return vt::Tweens::To<float>([&img] { return img.alpha(); }, [&img](float a) { img.SetAlpha(a); },
                               to, duration, &img, img.gameObject);
}

}  // namespace

std::string SceneEndGame::GoldPlusText(int iGoldPlus) {
  return "<sprite=0>+" + std::to_string(iGoldPlus);
}

void SceneEndGame::ShowEndGame(int idLevel, int iScore, int iStar, float timedelay) {
  if (iScore < 0) iScore = 0;
  if (iStar < 0) iStar = 0;
  if (iStar > static_cast<int>(kStarCount)) iStar = static_cast<int>(kStarCount);

  gameObject->SetActive(true);
  if (!hasRest_) {
    // Where the layout put the screen: the shakes of the reveal always bring it back here.
    restPosition_ = transform().localPosition;
    hasRest_ = true;
  }
  if (SfxManager::instance) SfxManager::instance->SFX_EndGame();
  // One reveal at a time: a screen shown again before the last one ended starts afresh.
  StopCoroutine("ShowStar");
  StopReveal();
  StartCoroutine("ShowStar",
                 ShowStar(iScore, iStar, TimeUpScore(iScore), GoldPlus(iScore, iStar), timedelay));

  const auto& levels = DataManager::listLevels;
  if (txtNameSong) {
    if (idLevel >= 0 && idLevel < static_cast<int>(levels.size()))
      txtNameSong->SetText(levels[static_cast<std::size_t>(idLevel)].nameLevel);
    else
      vt::Log::Error("SceneEndGame: level " + std::to_string(idLevel) + " is not in the catalog");
  }
  // A run saved at its finish has its gold in the balance already; the label holds that part
  // back until the credit step counts it in.
  GamePlayManager* run = GamePlayManager::instance;
  const int goldSaved = run && run->idLevel == idLevel ? run->iGoldSaved : 0;
  if (DataManager::instance) DataManager::instance->SetDataEndGame(idLevel, iStar, goldSaved);
  if (AdsManager::instance) AdsManager::instance->Show_Banner();
  if (run) run->ResetDataGamePlay();
  // Listed once; afterwards the rows follow the songs the player added or removed since.
  if (!isLoadDone) StartCoroutine(SpawnLevel());
  UpdateLevel();
}

// Without a delay, three stars land at about 0.25, 0.75 and 1.25 s and the score starts counting
// at 1.5 s. Stopping the routine before its last line means the bonus is not credited.
vt::Routine SceneEndGame::ShowStar(int iScore, int iStar, float timeUpScore, int iGoldPlus,
                                   float timeDelay) {
  // A wait of zero would still cost a frame; the reveal of a run without delay starts at once.
  if (timeDelay > 0.f) co_await vt::Seconds{timeDelay};

  for (int i = 0; i < iStar && i < static_cast<int>(lstStarOn.size()); ++i) {
    vt::Image* star = lstStarOn[static_cast<std::size_t>(i)];
    // A missing image skips only the animation; its gap is still waited, so the rhythm of the
    // reveal stays the same.
    if (star) {
      vt::Transform& t = star->transform();
      DOFade(*star, 1.f, kStarTime).From(0.f).SetEase(vt::Ease::Linear);
      vt::DOScale(t, 1.f, kStarTime)
          .From(vt::Vec3(kStarFrom))
          .SetEase(vt::Ease::Linear)
          .OnComplete([this, i, &t] {
            if (SfxManager::instance) SfxManager::instance->SFX_StarEG(i);
            // A new landing takes over from the shake still running for the star before, so
            // the screen always comes to rest where it started.
            vt::Tweens::Kill(&transform());
            transform().localPosition = restPosition_;
            vt::DOShakePosition(transform(), kShakeTime, kShakeStrength, kShakeVibrato,
                                kShakeRandomness, false, true, vt::ShakeRandomness::Full);
            // Starts only after the scale-in has completed, so the two never drive the same scale
            // at once. At 0.25 s it is also over before the next star lands.
            vt::DOPunchScale(t, vt::Vec3(kPunch), kPunchTime, kPunchVibrato, kPunchElasticity)
                .SetEase(vt::Ease::Linear);
          });
    }
    co_await vt::Seconds{kStarGap};
  }

  if (SfxManager::instance) SfxManager::instance->SFX_CountScore(timeUpScore);
  if (txtScore_EG) {
    vt::Label* label = txtScore_EG;
    // The label doubles as the tween's target, so StopReveal can kill the count through it.
    vt::Tweens::Count(
        0, iScore, timeUpScore, [label](int v) { label->SetText(std::to_string(v)); }, label,
        label->gameObject)
        .SetEase(vt::Ease::Linear)
        .OnComplete([this, iGoldPlus] {
          if (SfxManager::instance) SfxManager::instance->SFX_GoldUp();
          if (txtGoldPlus) txtGoldPlus->SetText(GoldPlusText(iGoldPlus));
          if (PanelActive) PanelActive->SetActive(false);
        });
  }
  // The count tween is not awaited; this wait runs beside it for the same length plus
  // kCreditDelay, which places the credit just after the bonus text appears.
  co_await vt::Seconds{timeUpScore + kCreditDelay};

  if (DataManager::instance) DataManager::instance->SetGoldEG(iGoldPlus);
}

vt::Routine SceneEndGame::SpawnLevel() {
  if (!LevelPrefab || !Content) {
    vt::Log::Error("SceneEndGame: no card template or list container wired; no song cards");
    co_return;
  }
  if (!List) {
    vt::Log::Error("SceneEndGame: the card list has no row list; no song cards");
    co_return;
  }
  List->make = [this](vt::GameObject*) { return MakeCard(); };
  List->keyOf = [this](int row) { return rows_[static_cast<std::size_t>(row)]; };
  List->fill = [](vt::GameObject* card, int id) {
    if (InfoLevel* info = card->GetComponent<InfoLevel>()) info->GetDataLevel_EG(id);
  };
  ListRows();
  isLoadDone = true;
}

vt::GameObject* SceneEndGame::MakeCard() {
  vt::GameObject* card = LevelPrefab(nullptr);
  InfoLevel* info = nullptr;
  if (card) {
    card->transform.SetParent(Content, true);
    vt::Vec3 p = card->transform.localPosition;
    card->transform.localPosition = vt::Vec3(p.x, p.y, 0.f);
    card->transform.localScale = vt::Vec3(1.f);
    info = card->GetComponent<InfoLevel>();
  }
  if (!info) {
    if (!warnedTemplate_)
      vt::Log::Error("SceneEndGame: the card template made no card with an InfoLevel");
    warnedTemplate_ = true;
    if (card) vt::Destroy(card);
    return nullptr;
  }
  lstInfoLevel.push_back(info);
  return card;
}

void SceneEndGame::ListRows() {
  const int count = static_cast<int>(DataManager::listLevels.size());
  rows_.clear();
  rows_.reserve(static_cast<std::size_t>(count));
  for (int id = 0; id < count; ++id)
    if (!DataManager::IsRemoved(id)) rows_.push_back(id);
  if (List) List->SetRowCount(static_cast<int>(rows_.size()));
}

void SceneEndGame::UpdateLevel() {
  if (!isLoadDone) return;
  // The rows first (a song added or removed from the menu meanwhile), then every card that
  // shows a song: its lock, buttons and best stars as saved now. Cards filled later read them
  // as they come into view.
  ListRows();
  if (!List) return;
  for (const auto& slot : List->slots())
    if (slot.key >= 0)
      if (InfoLevel* card = slot.object->GetComponent<InfoLevel>()) card->ReloadLevel();
}

InfoLevel* SceneEndGame::CardOf(int id) const {
  vt::GameObject* card = List ? List->ObjectOf(id) : nullptr;
  return card ? card->GetComponent<InfoLevel>() : nullptr;
}

InfoLevel* SceneEndGame::Reveal(int id) {
  if (!isLoadDone || !List) return nullptr;
  auto it = std::lower_bound(rows_.begin(), rows_.end(), id);
  if (it == rows_.end() || *it != id) return nullptr;
  List->ScrollTo(static_cast<int>(it - rows_.begin()));
  return CardOf(id);
}

void SceneEndGame::Home_Click() {
  if (SfxManager::instance) SfxManager::instance->SFX_Click();
  if (SpawnNode::instance) SpawnNode::instance->SetReplay();
  onHome.Emit();
  if (AdsManager::instance) AdsManager::instance->Hide_Banner();
}

void SceneEndGame::Replay_Click() {
  if (SfxManager::instance) SfxManager::instance->SFX_Play();
  if (SpawnNode::instance) SpawnNode::instance->SetReplay();
  if (TubeController::instance) TubeController::instance->LoadTube();
  if (PlayerController::instance) PlayerController::instance->Replay();
  if (CameraFollow::instance) CameraFollow::instance->LoadCamera();
  onReplay.Emit();
  if (AdsManager::instance) AdsManager::instance->Hide_Banner();
}

// The order matters: the routine is stopped first so it cannot start new tweens, and the tweens
// are killed before the labels are cleared so a running count cannot overwrite the zero.
void SceneEndGame::ResetEndGame() {
  StopCoroutine("ShowStar");
  StopReveal();
  if (txtScore_EG) txtScore_EG->SetText("0");
  if (txtGoldPlus) txtGoldPlus->SetText("0");
  for (std::size_t i = 0; i < kStarCount && i < lstStarOn.size(); ++i)
    if (lstStarOn[i]) lstStarOn[i]->SetAlpha(0.f);
  gameObject->SetActive(false);
}

void SceneEndGame::StopReveal() {
  // The routine's tweens outlive it; left running, a count or a star landing would finish on a
  // screen that has been cleared (and hide PanelActive or write the bonus after the reset).
  if (txtScore_EG) vt::Tweens::Kill(txtScore_EG);
  for (vt::Image* star : lstStarOn) {
    if (!star) continue;
    vt::Tweens::Kill(star);
    // Fade and scale have different targets, the image and its transform, so each needs its own
    // kill. A star caught mid-landing would otherwise keep a scale between 3 and 1.
    vt::Tweens::Kill(&star->transform());
    star->transform().localScale = vt::Vec3(1.f);
  }
  vt::Tweens::Kill(&transform());
  // Before the first showing no rest position is known, and applying the zero default would move
  // the screen away from its layout.
  if (hasRest_) transform().localPosition = restPosition_;
}
