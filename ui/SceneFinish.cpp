/*
 * Offers gold for the finished run, then passes on to the end-game screen. ShowWinScene fixes the
 * reward and plays the opening, and the buttons only ask AdsManager for an ad. The result comes
 * back through AdsDone_Reward or AdsDone_ShowEG; both call GamePlayManager's ShowEndGame and then
 * hide this screen.
 */
#include "ui/SceneFinish.h"

#include <string>

#include "ads/AdsManager.h"
#include "audio/SfxManager.h"
#include "content/DataManager.h"
#include "platform/device/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"
#include "run/GamePlayManager.h"
#include "ui/GoldReward.h"

namespace {

vt::Tween DOFade(vt::Image& img, float to, float duration) {
  return vt::Tweens::To<float>([&img] { return img.alpha(); }, [&img](float a) { img.SetAlpha(a); },
                               to, duration, &img, img.gameObject);
}

}  // namespace

std::string SceneFinish::RewardText(int reward) {
  return "<sprite=2>" + std::to_string(reward) + "<sprite=0>";
}

void SceneFinish::ShowWinScene(int iScore) {
  gameObject->SetActive(true);
  // Integer division rounds down, so 1234 points offer 246 gold. The amount is kept in a member
  // because it is paid later, when the ad reports back.
  iReward = iScore / 5;
  if (txtReward) txtReward->SetText(RewardText(iReward));
  if (txtScore) txtScore->SetText("<sprite=1>" + std::to_string(iScore));
  if (SfxManager::instance) SfxManager::instance->SFX_PopWin();

  const vt::Ease linear = vt::Ease::Linear;
  // Each opening move names its start value with From, so a repeated showing plays from the
  // beginning instead of from where the pieces came to rest.
  if (BGBlack) DOFade(*BGBlack, kBlackAlpha, kOpenTime).From(0.f).SetEase(linear);
  if (BG_L) vt::DOLocalMove(*BG_L, vt::Vec3(0.f), kOpenTime).From(vtBG_L).SetEase(linear);
  if (BG_R) vt::DOLocalMove(*BG_R, vt::Vec3(0.f), kOpenTime).From(vtBG_R).SetEase(linear);
  if (BG_Finish) vt::DOLocalMoveX(*BG_Finish, 0.f, kOpenTime).From(vtBG_Finish).SetEase(linear);
  // Shared by both branches below: without a gold box there is no tween to wait for, and the
  // buttons must still appear or the player could not leave the screen.
  auto showButtons = [this] {
    if (ButtonAds) ButtonAds->SetActive(true);
    if (ButtonNoThank) ButtonNoThank->SetActive(true);
  };
  if (BoxGold)
    vt::DOScale(*BoxGold, 1.f, kOpenTime)
        .From(vt::Vec3(0.f))
        .SetEase(linear)
        .OnComplete(showButtons);
  else
    showButtons();
}

void SceneFinish::ButtonAds_Click() {
  if (SfxManager::instance) SfxManager::instance->SFX_Click();
  if (AdsManager::instance)
    AdsManager::instance->ShowAd_GoldFinish();
  else
    vt::Log::Error("SceneFinish: no AdsManager; the reward ad cannot be asked for");
}

void SceneFinish::ButtonNoThank_Click() {
  if (SfxManager::instance) SfxManager::instance->SFX_Click();
  if (AdsManager::instance) {
    AdsManager::instance->ShowAd_Finish();
  } else {
    // Nobody would call back; go on as if no interstitial was ready.
    vt::Log::Error("SceneFinish: no AdsManager; going to the end-game screen without an ad");
    AdsDone_ShowEG();
  }
}

void SceneFinish::AdsDone_Reward() {
  if (GoldReward_EG)
    GoldReward_EG->ShowReward(iReward);
  else if (DataManager::instance)
    // No coins to show; the player watched the ad, so the gold is paid all the same.
    DataManager::instance->SetDataGoldReward(true, iReward);
  // The longer delay holds back only the star reveal, leaving the coins a second to themselves;
  // the path without a reward passes 0.
  if (GamePlayManager::instance) GamePlayManager::instance->ShowEndGame(kDelayAfterReward);
  ResetScene();
}

void SceneFinish::AdsDone_ShowEG() {
  if (GamePlayManager::instance) GamePlayManager::instance->ShowEndGame(0.f);
  ResetScene();
}

void SceneFinish::ResetScene() { gameObject->SetActive(false); }
