/*
 * Start checks the wiring and runs Boot as a coroutine, which moves the bar to half, waits out
 * each stage in turn, fills the rest and ends in FadeDone. The label text is computed from the
 * bar's fill, so one tween drives both the percentage and the loops waiting on it. A stage whose
 * object is absent is passed over, but a stage that never raises isLoadDone holds the boot there.
 */
#include "boot/LOADOPEN.h"

#include "ads/AdsManager.h"
#include "audio/MusicManager.h"
#include "boot/Loader.h"
#include "content/AssetBundler.h"
#include "content/DataManager.h"
#include "platform/device/Log.h"
#include "platform/engine/Engine.h"
#include "platform/tween/Tweens.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"
#include "ui/GameMenuManager.h"

namespace {

vt::Tween DOFillAmount(vt::Image& bar, float to, float duration) {
  return vt::Tweens::To<float>([&bar] { return bar.fillAmount; },
                               [&bar](float f) { bar.fillAmount = f; }, to, duration, &bar,
                               bar.gameObject);
}

vt::Tween DOFade(vt::CanvasGroup& group, float to, float duration) {
  return vt::Tweens::To<float>([&group] { return group.alpha; },
                               [&group](float a) { group.alpha = a; }, to, duration, &group,
                               group.gameObject);
}

}  // namespace

std::string LOADOPEN::PercentText(float fill) {
  // The cast drops the fraction: a fill of 0.375 gives 37.5 and shows "Loading 37%".
  return "Loading " + std::to_string(static_cast<int>(fill * 100.f)) + "%";
}

void LOADOPEN::Start() {
  // Boot and its helpers dereference these four without further checks, so nothing starts unless
  // all are set.
  if (!cgLoadOpen || !BarLoadOnGame || !CarLoad || !txtLoading) {
    vt::Log::Error("LOADOPEN: the boot loading screen is not wired; the boot cannot run");
    return;
  }
  StartCoroutine("Boot", Boot());
}

float LOADOPEN::fill() const { return BarLoadOnGame->fillAmount; }

void LOADOPEN::WriteLoading() { txtLoading->SetText(PercentText(fill())); }

vt::Routine LOADOPEN::Boot() {
  // The icon starts at the left end of the bar; its mirror about x = 0 is the right end.
  const float xEnd = -CarLoad->localPosition.x;

  DOFillAmount(*BarLoadOnGame, 0.5f, 0.5f).SetEase(vt::Ease::Linear);
  vt::DOLocalMoveX(*CarLoad, 0.f, 0.5f).SetEase(vt::Ease::Linear);
  // The tween ends exactly on its target; in the frame the bar arrives the label is not written.
  while (fill() != 0.5f) {
    WriteLoading();
    co_await vt::NextFrame{};
  }

  // Ads stage.
  cgLoadOpen->gameObject->SetActive(true);
  if (ADS) ADS->SetActive(true);
  if (AdsManager* ads = AdsManager::instance) {
    ads->LoadData();
    while (!ads->isLoadDone) co_await vt::NextFrame{};
  } else {
    vt::Log::Error("LOADOPEN: no AdsManager in the scene; skipping the ads stage");
  }

  // Catalog stage.
  if (DATA) {
    // Cleared before the start, because a flag left true would end the wait below at once.
    DATA->isLoadDone = false;
    DATA->StartCoroutine(DATA->StartLoadData());
    while (!DATA->isLoadDone) co_await vt::NextFrame{};
  }

  // Menu stage.
  if (GAMEMENU) {
    GAMEMENU->isLoadDone = false;
    GAMEMENU->StartCoroutine(GAMEMENU->SpawnLevel());
    while (!GAMEMENU->isLoadDone) co_await vt::NextFrame{};
  }

  // Bundle stage (LoadAB clears the flag itself).
  if (ASBUNDLE) {
    ASBUNDLE->LoadAB();
    while (!ASBUNDLE->isLoadDone) co_await vt::NextFrame{};
  }

  co_await vt::Seconds{0.5};

  DOFillAmount(*BarLoadOnGame, 1.f, 1.f).SetEase(vt::Ease::Linear);
  // Second half of the travel: an icon that began at x = -200 passed 0 at half fill and now ends
  // at 200.
  vt::DOLocalMoveX(*CarLoad, xEnd, 1.f).SetEase(vt::Ease::Linear);
  while (fill() != 1.f) {
    WriteLoading();
    co_await vt::NextFrame{};
  }

  // Written after the loop, so no later WriteLoading can replace it with a percentage.
  txtLoading->SetText("Loading Complete!");
  if (MusicManager::instance) MusicManager::instance->MainMusic_Play();
  DOFade(*cgLoadOpen, 0.f, 0.5f).OnComplete([this] { FadeDone(); });
}

void LOADOPEN::FadeDone() {
  // The loader takes over before the boot screen and this object are destroyed.
  if (Loader::instance) Loader::instance->LoadOpenDone();
  vt::Engine& engine = gameObject->engine();
  engine.Destroy(cgLoadOpen->gameObject);
  engine.Destroy(gameObject);
}
