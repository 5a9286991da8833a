// The play scene is built by one function per area, called in this order by BuildGamePlay:
// audio, content, ads, run world and HUD, menu, result screens, loader, settings, pause and keys,
// boot last (its routine must find every other object in place). Each lives in its own file.
#pragma once

#include "scene/SceneContext.h"

void BuildFrame(SceneContext& ctx);     // groups and canvases (GamePlayScene.cpp)
void BuildAudio(SceneContext& ctx);     // MusicManager, SfxManager
void BuildContent(SceneContext& ctx);   // DataManager, AssetBundler
void BuildAds(SceneContext& ctx);       // AdsManager, AdsSystem, ad panels
void BuildTrack(SceneContext& ctx);     // SpawnNode, node pool, star lines, finish, background
void BuildCar(SceneContext& ctx);       // PlayerController, car, start button, CameraFollow
void BuildTube(SceneContext& ctx);      // TubeController, tube, scenery, effects
void BuildHud(SceneContext& ctx);       // GamePlayManager and the gameplay overlay
void BuildMenu(SceneContext& ctx);      // GameMenuManager, song cards, tabs
void BuildMySongs(SceneContext& ctx);   // MySongsMenu, the Add song entry, the progress card
void BuildResults(SceneContext& ctx);   // SceneEndGame, SceneContinues, SceneFinish, GoldReward
void BuildLoader(SceneContext& ctx);    // Loader, covers, loading screen
void BuildSettings(SceneContext& ctx);  // SettingManager, popups, GameManager
void BuildPause(SceneContext& ctx);     // PauseMenu, the pause panel, KeyboardControl
void BuildNotice(SceneContext& ctx);    // LinkNotice: why a store or web link did not open
void BuildBoot(SceneContext& ctx);      // LOADOPEN and the boot loading screen
