// LayerWiring: where news that goes up a layer is subscribed. A lower layer's class emits an
// event (a run finished, a crash, a download failed, an ad reward) or asks a question through a
// callback; one function per such class connects it to the upper layer's class that answers.
// The upper object is looked up through its instance (or the lower object's wired field) when
// the news comes, not when it is subscribed, so the order in which a scene makes its objects
// does not matter and a missing screen is skipped as it always was.
// Each builder calls the function for the object it makes; a test that makes such an object by
// hand calls it too.
#pragma once

class AdsManager;
class AssetBundler;
class DataManager;
class GameSettings;
class GamePlayManager;
class InfoLevel;
class PauseMenu;
class PlayerController;
class SceneEndGame;
class SettingManager;
class SpawnNode;

// Content: the rating popup (DataManager.puRate); the play loader's bar, error and back button;
// the players that follow the settings (music and effects sources, haptic output).
void WireDataManager(DataManager& data);
void WireGameSettings(GameSettings& settings);
void WireAssetBundler(AssetBundler& bundler);
// Run: the finish and end-game screens, the continue offer and the pause, the loader's error.
void WireGamePlay(GamePlayManager& gameplay);
void WirePlayer(PlayerController& car);
void WireSpawnNode(SpawnNode& spawn);
// Ads: the screens that asked for an ad are called back.
void WireAds(AdsManager& ads);
// Interface: the play loader (start a run, home, replay, the loading screen) and the store links.
void WireSongCard(InfoLevel& card);
void WirePauseMenu(PauseMenu& pause);
void WireEndGame(SceneEndGame& endGame);
void WireSettings(SettingManager& settings);
