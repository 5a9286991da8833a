// The song menu as the game builds it, for the menu and settings tests: the real frame, audio,
// content, ads, menu, loader and settings builders over a temporary install (SQLite store in a
// temporary data folder, a catalog of N songs whose tags cycle none, new, hot), the silent audio
// backend, and the input and interface systems so clicks go through the pointer as a player's
// would. `prepare` runs after DataManager's first-open check and before the catalog is read and
// the cards are built, so it can seed saved progress (unlocks, stars, favourites, gold).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "audio/MusicManager.h"
#include "audio/SfxManager.h"
#include "boot/Loader.h"
#include "content/DataManager.h"
#include "platform/automation/Registry.h"
#include "platform/device/AddressOpener.h"
#include "platform/device/Haptics.h"
#include "platform/input/Input.h"
#include "platform/sound/Audio.h"
#include "platform/sound/SilentAudioBackend.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/UiScreen.h"
#include "platform/widgets/UiSystem.h"
#include "scene/Builders.h"
#include "tests/content/ContentTestKit.h"
#include "ui/GameMenuManager.h"
#include "ui/InfoLevel.h"

namespace menutest {

// The silent audio backend for the scene's lifetime; it goes after the engine and its sources.
struct SilentAudio {
  SilentAudio() { vt::Audio::SetBackend(vt::SilentAudioBackend::Create()); }
  ~SilentAudio() { vt::Audio::Shutdown(); }
};

class MenuScene {
 public:
  SilentAudio audio;
  contentkit::Install install;
  vt::Engine engine;
  SceneContext ctx;
  DataManager* data = nullptr;
  GameMenuManager* menu = nullptr;
  Loader* loader = nullptr;

  explicit MenuScene(int songs = 9, const std::function<void(vt::KeyValueStore&)>& prepare = {})
      : install(songs) {
    vt::Input::Reset();
    vt::UiSystem::Reset();
    vt::Haptics::Reset();
    vt::AddressOpener::Reset();
    vt::AutomationRegistry::Get().Clear();
    engine.Add(std::make_unique<vt::Input>(), vt::Slot::Input);
    engine.Add(std::make_unique<vt::UiSystem>(), vt::Slot::Interface);
    ctx.engine = &engine;
    BuildFrame(ctx);
    BuildAudio(ctx);
    BuildContent(ctx);
    BuildAds(ctx);
    BuildMenu(ctx);
    BuildLoader(ctx);
    BuildSettings(ctx);
    data = ctx.dataObject->GetComponent<DataManager>();
    menu = ctx.menuObject->GetComponent<GameMenuManager>();
    loader = Loader::instance;
    if (prepare) prepare(*install.prefs);
    // The boot's two stages that matter here: the catalog, then the song list.
    data->LoadData();
    menu->LoadData();
    Frame();
    // The boot's end lifts the menu cover; until then nothing on the menu takes a click.
    loader->LoadOpenDone();
    Seconds(0.6f);
  }
  ~MenuScene() {
    DataManager::listLevels.clear();
    vt::AutomationRegistry::Get().Clear();
    SfxManager::isOn = true;  // process-wide; the next scene starts as a fresh app would
  }

  void Frame(int n = 1) { contentkit::Frames(engine, n); }
  void Seconds(float s) { Frame(static_cast<int>(s * 60.f + 0.5f)); }

  vt::GameObject* Ref(const std::string& name) { return vt::AutomationRegistry::Get().Find(name); }
  std::string Text(const std::string& name) {
    vt::GameObject* o = Ref(name);
    vt::Label* l = o ? o->GetComponent<vt::Label>() : nullptr;
    return l ? l->text : "<none>";
  }
  bool Active(const std::string& name) {
    vt::GameObject* o = Ref(name);
    return o && o->activeInHierarchy();
  }
  // Song id's card, scrolled into view as a script's name for it would (hidden if the tab does
  // not list it).
  InfoLevel* Card(int id) { return menu->Reveal(id); }

  // Level ids of the rows listed, in list order.
  std::vector<int> Shown() {
    return std::vector<int>(menu->lstShown.begin(), menu->lstShown.end());
  }

  // One-shots the effects source has started so far.
  int Sounds() { return SfxManager::instance->aSource->oneShotCount(); }

  int Pref(const std::string& key) { return install.prefs->GetInt(key, 0); }
  void SetPref(const std::string& key, int v) { install.prefs->SetInt(key, v); }

  // Whether a pointer press on the object's button would reach it now.
  bool Clickable(const std::string& name) {
    vt::GameObject* o = Ref(name);
    vt::Button* b = o ? vt::UiSystem::ButtonOf(o) : nullptr;
    return b && vt::UiSystem::IsClickable(*b);
  }
  // A press and a release on the button's centre, through the pointer; false when it is not
  // clickable.
  bool Click(const std::string& name) {
    if (!Clickable(name)) return false;
    vt::Vec2 p = vt::UiSystem::ScreenCenter(vt::UiSystem::ButtonOf(Ref(name))->gameObject);
    vt::Input::QueuePointerDown(p);
    Frame();
    vt::Input::QueuePointerUp();
    Frame();
    return true;
  }

  // The start of a run from the menu writes this tip; one from the end-game screen leaves it.
  std::string Tip() {
    vt::GameObject* o = Ref("Loader.txtTips");
    return o ? o->GetComponent<vt::Label>()->text : "<none>";
  }
};

inline bool LogHasLine(const std::vector<std::string>& lines, const std::string& line) {
  for (const auto& l : lines)
    if (l == line) return true;
  return false;
}

}  // namespace menutest
