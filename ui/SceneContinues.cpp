/*
 * Runs a timed offer in which the clock decides nothing. Show starts two independent timers, the
 * number routine and the bar tween, and either button merely asks AdsManager for an ad. The
 * outcome arrives later through AdsDone_Reward or AdsDone_ShowEG, and both finish in ResetScene,
 * which stops the two timers and hides the object.
 */
#include "ui/SceneContinues.h"

#include <string>

#include "ads/AdsManager.h"
#include "audio/SfxManager.h"
#include "platform/device/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"
#include "run/GamePlayManager.h"
#include "run/PlayerController.h"
#include "run/SpawnNode.h"

namespace {

constexpr const char* kCounterRoutine = "CounterText";

// The getter and setter hold the image by reference, so it has to outlive the tween.
vt::Tween DOFillAmount(vt::Image& img, float to, float duration) {
  return vt::Tweens::To<float>([&img] { return img.fillAmount; },
                               [&img](float f) { img.fillAmount = f; }, to, duration, &img,
                               img.gameObject);
}

}  // namespace

void SceneContinues::Show() {
  gameObject->SetActive(true);
  // A second crash while the offer is somehow still open starts it over cleanly.
  StopCoroutine(kCounterRoutine);
  barTween_.Kill();
  if (BarContinues)
    barTween_ = DOFillAmount(*BarContinues, 0.f, kBarTime).From(1.f).SetEase(vt::Ease::Linear);
  StartCoroutine(kCounterRoutine, CounterText());
}

vt::Routine SceneContinues::CounterText() {
  // With the present constants 5 appears at 0 s, 1 at 4 s and 0 at 5 s, just as the bar runs
  // empty. Changing kCountFrom or kCountStep without kBarTime would pull the two apart.
  for (int i = kCountFrom; i >= 0; --i) {
    if (SfxManager::instance) SfxManager::instance->SFX_Count();
    if (txtCountCont) txtCountCont->SetText(std::to_string(i));
    co_await vt::Seconds{kCountStep};
  }
}

void SceneContinues::ButtonAds_Click() {
  if (SfxManager::instance) SfxManager::instance->SFX_Click();
  if (AdsManager::instance)
    AdsManager::instance->ShowAd_Continues();
  else
    vt::Log::Error("SceneContinues: no AdsManager; the continue ad cannot be asked for");
}

void SceneContinues::ButtonClose_Click() {
  if (SfxManager::instance) SfxManager::instance->SFX_Click();
  if (AdsManager::instance) {
    AdsManager::instance->ShowAd_Lose();
  } else {
    // Without an ad manager nobody would ever call back; go on as if no interstitial was ready.
    vt::Log::Error("SceneContinues: no AdsManager; going to the end-game screen without an ad");
    // Enters the same path as a finished interstitial, so the player is not left on an offer that
    // cannot close.
    AdsDone_ShowEG();
  }
}

void SceneContinues::AdsDone_Reward() {
  if (SfxManager::instance) SfxManager::instance->SFX_Receive();
  if (PlayerController::instance) PlayerController::instance->ResetCarContinues();
  if (SpawnNode::instance) SpawnNode::instance->SetupContinues();
  ResetScene();
}

void SceneContinues::AdsDone_ShowEG() {
  if (GamePlayManager::instance) GamePlayManager::instance->ShowEndGame(0.f);
  ResetScene();
}

void SceneContinues::ResetScene() {
  StopCoroutine(kCounterRoutine);
  barTween_.Kill();
  gameObject->SetActive(false);
}
