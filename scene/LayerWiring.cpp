/*
 * Connects lower-layer objects to the screens and services that react to them. Each function only
 * stores small lambdas in the object it is given, and the work happens later, when that object
 * fires an event or calls a callback. Events go in through Subscribe and return nothing to the
 * sender, while isRunHeld and isLoadingShown are assigned callbacks that answer yes or no. Loader
 * is the shared target for downloads, chart errors, starting a run, replay and going home.
 */
#include "scene/LayerWiring.h"

#include <string>

#include "ads/AdsManager.h"
#include "audio/MusicManager.h"
#include "audio/SfxManager.h"
#include "boot/GameManager.h"
#include "boot/Loader.h"
#include "content/AssetBundler.h"
#include "content/DataManager.h"
#include "content/GameSettings.h"
#include "platform/device/AddressOpener.h"
#include "platform/device/Haptics.h"
#include "platform/device/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/sound/AudioSource.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"
#include "run/GamePlayManager.h"
#include "run/PlayerController.h"
#include "run/SpawnNode.h"
#include "ui/GoldReward.h"
#include "ui/InfoLevel.h"
#include "ui/PauseMenu.h"
#include "ui/SceneContinues.h"
#include "ui/SceneEndGame.h"
#include "ui/SceneFinish.h"
#include "ui/SettingManager.h"
#include "ui/ShowPopup.h"

namespace {

// Tests the whole parent chain, so an object that is itself active under an inactive group counts
// as not shown. Null counts as not shown too.
bool Shown(const vt::GameObject* o) { return o && o->activeInHierarchy(); }

}  // namespace

void WireDataManager(DataManager& data) {
  // The publisher owns the event, so it is alive whenever the handler runs.
  data.onShowRate.Subscribe([d = &data] {
    // puRate is read when the event fires, so it may be assigned after the wiring.
    if (d->puRate) d->puRate->ShowPopupNoSound();
  });
}

// The event carries only the setting's name, so the handler reads the new value back from the
// model. Names other than these three are ignored.
void WireGameSettings(GameSettings& model) {
  model.onChanged.Subscribe([m = &model](std::string_view name) {
    if (name == settings::Music.name) {
      // Muted, not stopped: the preview and a run's song go on silently and stay in step.
      if (MusicManager::instance && MusicManager::instance->aSource)
        MusicManager::instance->aSource->SetMute(!m->Get(settings::Music));
    } else if (name == settings::Effects.name) {
      if (SfxManager::instance && SfxManager::instance->aSource)
        SfxManager::instance->aSource->SetMute(!m->Get(settings::Effects));
    } else if (name == settings::Vibration.name) {
      vt::Haptics::SetEnabled(m->Get(settings::Vibration));
    }
  });
}

// Progress that arrives while there is no Loader is dropped, not kept for later.
void WireAssetBundler(AssetBundler& bundler) {
  bundler.onLoadedLocal.Subscribe([] {
    if (Loader::instance) Loader::instance->LoadBarLocalPer();
  });
  bundler.onDownloadProgress.Subscribe([](float per) {
    if (Loader::instance) Loader::instance->LoadBarServerPer(per);
  });
  bundler.onDownloadFailed.Subscribe([](const std::string& tips) {
    Loader* loader = Loader::instance;
    if (!loader) return;
    loader->DownloadError();
    // Written after DownloadError, so a specific message is what the label ends up with. An empty
    // one leaves the label's text alone.
    if (!tips.empty() && loader->txtTips) loader->txtTips->SetText(tips);
  });
  bundler.onBackMenu.Subscribe([] {
    if (Loader::instance) Loader::instance->AB_BackMenu();
  });
}

void WireGamePlay(GamePlayManager& gameplay) {
  // The result screens are built after the overlay, so when they are not wired into the
  // manager's fields they are reached through their instances.
  gameplay.onShowFinish.Subscribe([g = &gameplay](std::int32_t score) {
    SceneFinish* finish = g->sceneFinish ? g->sceneFinish : SceneFinish::instance;
    if (finish) finish->ShowWinScene(score);
  });
  gameplay.onShowEndGame.Subscribe(
      [g = &gameplay](std::int32_t idLevel, std::int32_t score, std::int32_t stars, float delay) {
        SceneEndGame* end = g->scnEndGame ? g->scnEndGame : SceneEndGame::instance;
        if (end) end->ShowEndGame(idLevel, score, stars, delay);
      });
}

void WirePlayer(PlayerController& car) {
  car.onShowContinues.Subscribe([c = &car] {
    // The instance found is kept in the field for later offers. While there is none, the field
    // stays null and the next event looks again.
    if (!c->scnContinues) c->scnContinues = SceneContinues::instance;
    if (c->scnContinues) c->scnContinues->Show();
  });
  car.isRunHeld = [] { return PauseMenu::IsPaused(); };
}

void WireSpawnNode(SpawnNode& spawn) {
  spawn.onChartError.Subscribe([] {
    if (Loader::instance) Loader::instance->DownloadError();
  });
}

void WireAds(AdsManager& ads) {
  // These codes are numbered separately from those of onAfterAd below: code 0 unlocks through
  // infoLV here, but there it goes to SceneContinues. Keep the two lists apart when adding a code.
  ads.onRewardEarned.Subscribe([a = &ads](std::int32_t code) {
    switch (code) {
      case 0:
        if (a->infoLV) a->infoLV->AdsDone_Unlock();
        break;
      case 1:
        if (a->infoLV_EG) a->infoLV_EG->AdsDone_Unlock_EG();
        break;
      case 2:
        // Pays the same constant that the menu's ad button prints in its caption, so the promise
        // and the payout agree.
        if (a->GoldReward_Menu) a->GoldReward_Menu->ShowReward(AdsManager::kReward_Gold);
        break;
      case 3:
        if (SceneContinues::instance) SceneContinues::instance->AdsDone_Reward();
        break;
      case 4:
        if (SceneFinish::instance) SceneFinish::instance->AdsDone_Reward();
        break;
      default:
        break;
    }
  });
  ads.onAfterAd.Subscribe([](std::int32_t code) {
    if (code == 0 && SceneContinues::instance) SceneContinues::instance->AdsDone_ShowEG();
    if (code == 1 && SceneFinish::instance) SceneFinish::instance->AdsDone_ShowEG();
  });
}

void WireSongCard(InfoLevel& card) {
  card.onStartRun.Subscribe([](std::int32_t idLevel, bool fromEndGame) {
    Loader* loader = Loader::instance;
    if (!loader) {
      // Logged rather than skipped silently, because otherwise a tap on the card would do nothing
      // and leave no trace.
      vt::Log::Error("InfoLevel: no Loader in the scene; song " + std::to_string(idLevel) +
                     " cannot start");
      return;
    }
    if (fromEndGame)
      loader->LoadToPlay_EG(idLevel);
    else
      loader->LoadToPlay(idLevel);
  });
}

void WirePauseMenu(PauseMenu& pause) {
  // Either of two things counts as loading: the screen at an opacity above 0, or the active
  // gameplay cover. With the screen active at alpha 0 and the cover inactive, the answer is false.
  pause.isLoadingShown = [] {
    Loader* loader = Loader::instance;
    if (!loader) return false;
    // The loading screen stays active at opacity 0 once a run is prepared.
    if (loader->cgSceneLoad && Shown(loader->cgSceneLoad->gameObject) &&
        loader->cgSceneLoad->alpha > 0.f)
      return true;
    // The cover sits inside GAMEPLAY, so it stops counting as soon as that group is inactive, even
    // if its own object is still active.
    return loader->imgLoaderPlay && Shown(loader->imgLoaderPlay->gameObject);
  };
  pause.onHome.Subscribe([] {
    if (Loader::instance) Loader::instance->EndGame_BackMenu();
  });
}

void WireEndGame(SceneEndGame& endGame) {
  endGame.onHome.Subscribe([] {
    if (Loader::instance) Loader::instance->EndGame_BackMenu();
  });
  endGame.onReplay.Subscribe([] {
    if (Loader::instance) Loader::instance->RestartGame();
  });
}

void WireSettings(SettingManager& settings) {
  settings.onRate.Subscribe([] {
    if (!GameManager::instance) {
      vt::Log::Error(
          "SettingManager.Button_Rate: no GameManager in the scene; no store page to open");
      return;
    }
    // The two parts are joined as they stand, so any separator must already be in one of them.
    vt::AddressOpener::Open(GameManager::instance->Pack + GameManager::instance->idRate);
  });
  settings.onPrivacy.Subscribe([] {
    if (!GameManager::instance) {
      vt::Log::Error(
          "SettingManager.Button_Privacy: no GameManager in the scene; no policy to open");
      return;
    }
    vt::AddressOpener::Open(GameManager::instance->urlPolicy);
  });
}
