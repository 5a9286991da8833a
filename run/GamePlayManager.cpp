#include "run/GamePlayManager.h"

#include <algorithm>
#include <string>

#include "content/DataManager.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"
#include "run/ParticeControl.h"
#include "run/PlayerController.h"
#include "run/SpawnNode.h"

using namespace vt;

namespace {

// Alpha of any interface graphic, linear, with the graphic as the tween's target.
Tween FadeGraphic(Graphic& g, float to, float seconds) {
  // The lambdas hold the graphic by reference, so it must outlive the tween.
  return Tweens::To<float>([&g] { return g.alpha(); }, [&g](float a) { g.SetAlpha(a); }, to,
                           seconds, &g, g.gameObject)
      .SetEase(Ease::Linear);
}

void StopTweens(Component* c) {
  if (!c) return;
  // Fades are keyed to the component but moves and scales to its transform, so both targets have
  // to be killed.
  Tweens::Kill(static_cast<const void*>(c));
  Tweens::Kill(static_cast<const void*>(&c->transform()));
}

}  // namespace

void GamePlayManager::Awake() { CaptureRest(); }

void GamePlayManager::CaptureRest() {
  if (isRestTaken_ || !txtComboPlus) return;
  isRestTaken_ = true;
  yOldTextComboPlus = txtComboPlus->transform().localPosition.y;
}

std::int32_t GamePlayManager::BonusFor(std::int32_t combo) {
  const float steps = static_cast<float>(combo) / static_cast<float>(kComboStep);
  // The cast drops the fraction: combo 29 gives 0, 30 gives 10 and 65 (2.17 steps) gives 20.
  return kBonusPerStep * static_cast<std::int32_t>(steps);
}

void GamePlayManager::ShowScore() {
  if (txtScore_OG) txtScore_OG->SetText(spriteText + std::to_string(iScore));
}

void GamePlayManager::LoadData(int id) {
  CaptureRest();
  countColl = 0;
  iGoldSaved = 0;
  idLevel = id;
  iScore = 0;
  iCombo = 0;
  idStar = 0;
  iStar = 0;
  if (txtScore_OG) txtScore_OG->SetText(spriteText);
  if (txtCombo) txtCombo->SetText("Combo x0");
  if (txtComboPlus) txtComboPlus->SetText("");
}

void GamePlayManager::START_GAMEPLAY() {
  if (PlayerController::instance) PlayerController::instance->CarPlay();
  if (SpawnNode::instance) SpawnNode::instance->StartNodeRun();
}

void GamePlayManager::EffectPerfect() {
  CaptureRest();
  // The bonus counts the current hit, so going from 29 to 30 already earns 10, and every later hit
  // earns at least that until a miss.
  const std::int32_t combo = iCombo + 1;
  const std::int32_t bonus = BonusFor(combo);
  iScore += bonus;
  iCombo = combo;
  ShowScore();
  if (bonus >= kBonusPerStep && txtComboPlus) {
    txtComboPlus->SetText("+" + std::to_string(bonus));
    // The popup of the previous hit gives way, so two rises never fight over the label.
    StopTweens(txtComboPlus);
    FadeGraphic(*txtComboPlus, 0.f, kPopupSeconds).From(1.f);
    DOLocalMoveY(txtComboPlus->transform(), yOldTextComboPlus + kPopupRise, kPopupSeconds)
        .From(yOldTextComboPlus)
        .SetEase(Ease::Linear);
  }
  if (txtCombo) txtCombo->SetText("Combo x" + std::to_string(iCombo));
  if (EffMiss) EffMiss->Clear();
  if (EffPerfect) EffPerfect->Play();
}

void GamePlayManager::ScorePlus() {
  iScore += 1;
  ShowScore();
}

void GamePlayManager::EffectMiss() {
  iCombo = 0;
  if (txtCombo) txtCombo->SetText("Combo x0");
  if (EffPerfect) EffPerfect->Clear();
  if (EffMiss) EffMiss->Play();
}

void GamePlayManager::SetLineStar() {
  // Counted before the bar is checked, so the tally stays right even without a bar.
  countColl += 1;
  if (!LineStarOn) return;
  // A chart without entries has no length to measure against: the bar stays empty.
  const float fill =
      numTotalNode > 0 ? static_cast<float>(countColl) / static_cast<float>(numTotalNode) : 0.f;
  // With 25 of 100 entries met the fill is 0.25; the clamp holds it at 1 should the count pass the
  // total.
  LineStarOn->fillAmount = std::clamp(fill, 0.f, 1.f);
}

void GamePlayManager::ShakeStar() {
  if (iStar >= kMaxStars) return;
  // The image is chosen by star lines passed, not stars earned: if the first line gave no star,
  // the next one lights lstStarOn[1] while iStar becomes 1.
  if (idStar >= 0 && idStar < static_cast<std::int32_t>(lstStarOn.size()) && lstStarOn[idStar]) {
    Image* star = lstStarOn[idStar];
    DOScale(star->transform(), Vec3(1.f), kStarSeconds)
        .From(Vec3(kStarPopScale))
        .SetEase(Ease::Linear);
    FadeGraphic(*star, 1.f, kStarSeconds);
  }
  iStar += 1;
}

void GamePlayManager::StarLineOff() {
  if (idStar >= 0 && idStar < static_cast<std::int32_t>(lstStarOff.size()) && lstStarOff[idStar])
    FadeGraphic(*lstStarOff[idStar], 0.f, kStarSeconds);
  // Advances even when no image is wired. ShakeStar for the same line has to come before this, or
  // it would light the following star.
  idStar += 1;
}

void GamePlayManager::SaveFinish() {
  // Once per run: a second call must not pay the gold again.
  if (iGoldSaved > 0 || !DataManager::instance) return;
  const std::int32_t gold = GoldOfRun(iScore, iStar);
  // Not saved (the store refused the write): the end-game screen still credits it all.
  if (DataManager::instance->SetDataFinish(idLevel, iStar, gold)) iGoldSaved = gold;
}

void GamePlayManager::ShowFinish() { onShowFinish.Emit(iScore); }

void GamePlayManager::ShowEndGame(float timedelay) {
  onShowEndGame.Emit(idLevel, iScore, iStar, timedelay);
}

void GamePlayManager::ResetDataGamePlay() {
  countColl = 0;
  iGoldSaved = 0;
  iScore = 0;
  iCombo = 0;
  idStar = 0;
  iStar = 0;
  if (txtScore_OG) txtScore_OG->SetText(spriteText);
  if (LineStarOn) LineStarOn->fillAmount = 0.f;
  // A star pop or fade still running would undo the reset from the next frame on.
  for (Image* star : lstStarOn) {
    if (!star) continue;
    StopTweens(star);
    star->transform().localScale = Vec3(1.f);
    star->SetColor(Color(1.f, 1.f, 1.f, 0.f));
  }
  for (Image* star : lstStarOff) {
    if (!star) continue;
    StopTweens(star);
    // Stored as fully opaque: an alpha above 1 draws the same and would only confuse blending.
    star->SetAlpha(1.f);
  }
}
