#include "boot/Loader.h"

#include <cmath>
#include <vector>

#include "art/SpriteFactory.h"
#include "audio/MusicManager.h"
#include "content/AssetBundler.h"
#include "content/DataManager.h"
#include "platform/device/Log.h"
#include "platform/engine/Transform.h"
#include "platform/services/Services.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"
#include "run/CameraFollow.h"
#include "run/GamePlayManager.h"
#include "run/PlayerController.h"
#include "run/SpawnNode.h"
#include "run/TubeController.h"
#include "ui/GameMenuManager.h"
#include "ui/SceneEndGame.h"

namespace {

// Every transition here is linear. Starting a fade ends any earlier fade of the same widget:
// two fades fighting over one cover would let the older one's completion hide it mid-way
// (a song started while the boot's uncovering still runs).
vt::Tween DOFade(vt::Image& img, float to, float duration) {
  vt::Tweens::Kill(&img);
  return vt::Tweens::To<float>([&img] { return img.alpha(); }, [&img](float a) { img.SetAlpha(a); },
                               to, duration, &img, img.gameObject)
      .SetEase(vt::Ease::Linear);
}

vt::Tween DOFade(vt::CanvasGroup& group, float to, float duration) {
  vt::Tweens::Kill(&group);
  return vt::Tweens::To<float>([&group] { return group.alpha; },
                               [&group](float a) { group.alpha = a; }, to, duration, &group,
                               group.gameObject)
      .SetEase(vt::Ease::Linear);
}

vt::Tween DOFillAmount(vt::Image& bar, float to, float duration) {
  return vt::Tweens::To<float>([&bar] { return bar.fillAmount; },
                               [&bar](float f) { bar.fillAmount = f; }, to, duration, &bar,
                               bar.gameObject)
      .SetEase(vt::Ease::Linear);
}

}  // namespace

// ---- set-up and helpers ----

void Loader::Start() {
  if (CarLoading && !isCarPlaced) {
    xPosCarLoad = -CarLoading->localPosition.x;
    isCarPlaced = true;
  }
}

bool Loader::Wired(const char* operation) const {
  if (cgSceneLoad && imgLoaderMenu && imgLoaderPlay && txtAvatar && txtInfoSong && BarLoading &&
      txtLoading && txtTips && CarLoading && GAMEPLAY && MENUGAME)
    return true;
  vt::Log::Error(std::string("Loader.") + operation + ": the loader's screens are not wired");
  return false;
}

std::string Loader::PercentText(float fill) const {
  return textLoad + std::to_string(static_cast<int>(fill * 100.f)) + "%";
}

std::string Loader::AvatarText(int idLevel) { return "<sprite=" + std::to_string(idLevel) + ">"; }

std::string Loader::SongInfoText(const std::string& title, const std::string& singer) {
  return title + "\n<size=20><color=#905cba>" + singer;
}

void Loader::WriteSongInfo(int idLevel) {
  const auto& levels = DataManager::listLevels;
  // The catalog is read at boot, after the scene was built: the avatars follow it here.
  if (!txtAvatar->spriteSet || txtAvatar->spriteSet->count() < static_cast<int>(levels.size())) {
    std::vector<std::string> titles;
    titles.reserve(levels.size());
    for (const auto& level : levels) titles.push_back(level.nameLevel);
    txtAvatar->spriteSet = vt::SpriteFactory::AvatarSet(titles);
  }
  txtAvatar->SetText(AvatarText(idLevel));
  if (idLevel >= 0 && static_cast<std::size_t>(idLevel) < levels.size()) {
    txtInfoSong->SetText(SongInfoText(levels[idLevel].nameLevel, levels[idLevel].singer));
  } else {
    vt::Log::Error("Loader: level " + std::to_string(idLevel) + " is not in the catalog");
    txtInfoSong->SetText(SongInfoText("Level " + std::to_string(idLevel + 1), ""));
  }
}

void Loader::WriteLoading() { txtLoading->SetText(PercentText(BarLoading->fillAmount)); }

bool Loader::fillAmountBar() { return BarLoading && BarLoading->fillAmount >= kBarShare; }

void Loader::PlaceCar(float fill) { CarLoading->SetLocalX(xPosCarLoad * (2.f * fill - 1.f)); }

// ---- covers ----

void Loader::LoadOpenDone() {
  if (!Wired("LoadOpenDone")) return;
  // The developer start (--play-level N) goes the player's way, straight from the covered menu.
  const int debugLevel = vt::Services::playLevel;
  if (!isDebugStartDone && debugLevel >= 0) {
    isDebugStartDone = true;
    if (static_cast<std::size_t>(debugLevel) < DataManager::listLevels.size()) {
      vt::Log::Info("Loader: --play-level " + std::to_string(debugLevel));
      LoadToPlay(debugLevel);
      return;
    }
    // Nothing can be played: the developer start ends the program with the reason rather than
    // leaving it in a menu nobody asked for.
    const std::size_t count = DataManager::listLevels.size();
    vt::Services::fatalError =
        "--play-level " + std::to_string(debugLevel) + ": no such level (the catalog has " +
        (count ? "levels 0 to " + std::to_string(count - 1) : std::string("no levels")) + ")";
    // The app prints the reason as it exits; logging it here too would say it twice.
    if (vt::Engine* engine = vt::Engine::current()) engine->quitRequested = true;
    return;
  }
  vt::Image* cover = imgLoaderMenu;
  DOFade(*cover, 0.f, kOpenFade).OnComplete([cover] { cover->gameObject->SetActive(false); });
}

// ---- the two starts ----

void Loader::LoadToPlay(int idLevel) {
  if (!Wired("LoadToPlay")) return;
  WriteSongInfo(idLevel);
  txtTips->SetText("Avoid the Red Obstacles...");
  imgLoaderMenu->gameObject->SetActive(true);
  DOFade(*imgLoaderMenu, 1.f, kCoverFade).OnComplete([this, idLevel] {
    GAMEPLAY->SetActive(true);
    if (GamePlayManager::instance) GamePlayManager::instance->LoadData(idLevel);
    MENUGAME->SetActive(false);
    StartPreparation(idLevel);
  });
}

void Loader::LoadToPlay_EG(int idLevel) {
  if (!Wired("LoadToPlay_EG")) return;
  imgLoaderPlay->gameObject->SetActive(true);
  WriteSongInfo(idLevel);
  DOFade(*imgLoaderPlay, 1.f, kCoverFade).From(0.f).OnComplete([this, idLevel] {
    if (SceneEndGame::instance) SceneEndGame::instance->ResetEndGame();
    if (GamePlayManager::instance) GamePlayManager::instance->LoadData(idLevel);
    StartPreparation(idLevel);
  });
}

void Loader::StartPreparation(int idLevel) {
  // One preparation at a time: a new one replaces any still waiting.
  StopCoroutine("LoadDataPlay");
  StartCoroutine("LoadDataPlay", LoadDataPlay(idLevel));
}

// ---- the preparation ----

vt::Routine Loader::LoadDataPlay(int idLevel) {
  if (MusicManager::instance) MusicManager::instance->MainMusic_Stop();
  cgSceneLoad->gameObject->SetActive(true);
  DOFade(*cgSceneLoad, 1.f, kCoverFade).From(0.f);

  if (TubeController::instance) {
    TubeController::instance->LoadTube();
    while (!TubeController::isLoadDone) co_await vt::NextFrame{};
  } else {
    vt::Log::Error("Loader: no TubeController in the scene; skipping the tube stage");
  }

  if (CameraFollow::instance) {
    CameraFollow::instance->LoadCamera();
    while (!CameraFollow::isLoadDone) co_await vt::NextFrame{};
  } else {
    vt::Log::Error("Loader: no CameraFollow in the scene; skipping the camera stage");
  }

  if (PlayerController::instance) {
    PlayerController::instance->LoadCar();
    while (!PlayerController::isLoadDone) co_await vt::NextFrame{};
  } else {
    vt::Log::Error("Loader: no PlayerController in the scene; skipping the car stage");
  }

  if (AssetBundler* bundler = AssetBundler::instance) {
    bundler->DownLoadLevel(idLevel);
    // A failed download never sets the flag: the routine waits here until the back button
    // ends it (AB_BackMenu).
    while (!bundler->isLoadDone) co_await vt::NextFrame{};
  } else {
    vt::Log::Error("Loader: no AssetBundler in the scene; level " + std::to_string(idLevel) +
                   " has no song or chart");
  }

  if (SpawnNode::instance) {
    SpawnNode::instance->SpawnLevel();
    while (!SpawnNode::isLoadDone) co_await vt::NextFrame{};
  } else {
    vt::Log::Error("Loader: no SpawnNode in the scene; skipping the track stage");
  }

  if (!isLoadLocal) {
    // Just downloaded: the player has waited long enough.
    LoadPlayDone();
    co_return;
  }
  co_await vt::Seconds{kLocalWait};
  while (!fillAmountBar()) co_await vt::NextFrame{};
  LoadPlayDone();
}

void Loader::LoadBarLocalPer() {
  if (!Wired("LoadBarLocalPer")) return;
  isLoadLocal = true;
  textLoad = "Loading ";
  vt::Tweens::Kill(BarLoading);
  vt::Tweens::Kill(CarLoading);
  BarLoading->fillAmount = 0.f;
  DOFillAmount(*BarLoading, kBarShare, kLocalBar);
  CarLoading->SetLocalX(-xPosCarLoad);
  vt::DOLocalMoveX(*CarLoading, 2.f * xPosCarLoad * kBarShare - xPosCarLoad, kLocalBar)
      .SetEase(vt::Ease::Linear);
  StartCoroutine("CountTextLoad", CountTextLoad(kBarShare));
}

void Loader::LoadBarServerPer(float per) {
  if (!Wired("LoadBarServerPer")) return;
  if (!std::isfinite(per)) per = 0.f;
  per = per < 0.f ? 0.f : (per > 1.f ? 1.f : per);
  isLoadLocal = false;
  textLoad = "Downloading ";
  vt::Tweens::Kill(BarLoading);
  vt::Tweens::Kill(CarLoading);
  // A download fills at most four fifths of the bar; the last fifth belongs to the finish.
  BarLoading->fillAmount = per * kBarShare;
  PlaceCar(per * kBarShare);
  StartCoroutine("CountTextLoad", CountTextLoad(per * kBarShare));
}

vt::Routine Loader::CountTextLoad(float value) {
  // Several of these may run at once (one per progress report); each ends by itself.
  while (!(BarLoading->fillAmount > value) && BarLoading->fillAmount < 1.f) {
    WriteLoading();
    co_await vt::NextFrame{};
  }
}

void Loader::LoadPlayDone() {
  ++numLoadDone;
  vt::Tweens::Kill(CarLoading);
  vt::Tweens::Kill(BarLoading);
  vt::DOLocalMoveX(*CarLoading, xPosCarLoad, kFinishBar).SetEase(vt::Ease::Linear);
  DOFillAmount(*BarLoading, 1.f, kFinishBar).OnComplete([this] {
    txtLoading->SetText("Complete!");
    DOFade(*cgSceneLoad, 0.f, kCoverFade).OnComplete([this] {
      vt::Image* cover = imgLoaderPlay;
      DOFade(*cover, 0.f, kCoverFade).OnComplete([cover] { cover->gameObject->SetActive(false); });
    });
  });
  StartCoroutine("CountTextLoad", CountTextLoad(1.f));
}

// ---- failure ----

void Loader::DownloadError() {
  if (!Wired("DownloadError")) return;
  txtTips->SetText("CONNECTION ERROR!");
  // Headless with nobody to press Back, the developer start cannot go on.
  if (isDebugStartDone && numLoadDone == 0 && vt::Services::headless && !vt::Services::scripted &&
      vt::Services::playLevel >= 0) {
    vt::Services::fatalError = "level " + std::to_string(vt::Services::playLevel) +
                               " could not be loaded (the reason is logged above)";
    if (vt::Engine* engine = vt::Engine::current()) engine->quitRequested = true;
  }
  // A level whose chart cannot give a run also ends here; without the back button the player
  // would be stuck on the loading screen.
  if (AssetBundler* bundler = AssetBundler::instance)
    if (bundler->ButtonBack && !bundler->ButtonBack->activeSelf())
      bundler->ButtonBack->SetActive(true);
}

// ---- ways out of a run ----

void Loader::RestartGame() {
  if (!Wired("RestartGame")) return;
  vt::Image* cover = imgLoaderPlay;
  cover->gameObject->SetActive(true);
  DOFade(*cover, 1.f, kEndFade).OnComplete([cover] {
    if (SceneEndGame::instance) SceneEndGame::instance->ResetEndGame();
    DOFade(*cover, 0.f, kEndFade).OnComplete([cover] { cover->gameObject->SetActive(false); });
  });
}

void Loader::EndGame_BackMenu() {
  if (!Wired("EndGame_BackMenu")) return;
  imgLoaderPlay->gameObject->SetActive(true);
  DOFade(*imgLoaderPlay, 1.f, kEndFade).OnComplete([this] {
    GAMEPLAY->SetActive(false);
    if (GameMenuManager::instance) GameMenuManager::instance->ReloadMenu();
    // ReloadMenu shows the menu group again; make sure of it, the cover below is inside it.
    if (!MENUGAME->activeSelf()) MENUGAME->SetActive(true);
    if (SceneEndGame::instance) SceneEndGame::instance->ResetEndGame();
    if (DataManager::instance) DataManager::instance->LoadDataMoney();
    if (MusicManager::instance) MusicManager::instance->MainMusic_Play();
    if (DataManager::instance) DataManager::instance->CheckShowRate();
    vt::Image* cover = imgLoaderMenu;
    cover->gameObject->SetActive(true);
    DOFade(*cover, 0.f, kEndFade).OnComplete([cover] { cover->gameObject->SetActive(false); });
  });
}

void Loader::AB_BackMenu() {
  if (!Wired("AB_BackMenu")) return;
  // The preparation is still waiting for the level files that will never come; left running it
  // would wake up with the next load's files and prepare that load a second time.
  StopCoroutine("LoadDataPlay");
  // The label's count stalled with the download; nothing will move the bar past it any more.
  StopCoroutine("CountTextLoad");
  if (MusicManager::instance) MusicManager::instance->MainMusic_Play();
  DOFade(*cgSceneLoad, 0.f, kBackFade).OnComplete([this] {
    MENUGAME->SetActive(true);
    GAMEPLAY->SetActive(false);
    if (DataManager::instance) DataManager::instance->CheckShowRate();
    vt::Image* cover = imgLoaderMenu;
    cover->gameObject->SetActive(true);
    DOFade(*cover, 0.f, kBackFade).OnComplete([cover] { cover->gameObject->SetActive(false); });
  });
}
