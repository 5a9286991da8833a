// SceneContext: what the play scene's builders share while they build — the group and canvas
// objects every area hangs its objects under, and the objects one area wires into another's
// fields. Builders run in a fixed order (see GamePlayScene.cpp); each one fills in what it makes.
#pragma once

#include "platform/engine/Engine.h"

struct SceneContext {
  vt::Engine* engine = nullptr;
  vt::GameObject* root = nullptr;  // "GamePlay"

  // The two groups of which one is shown at a time.
  vt::GameObject* MENUGAME = nullptr;  // menu: its canvas and the song list
  vt::GameObject* GAMEPLAY = nullptr;  // run: world (tube, track, car, camera) and the HUD canvas

  // Canvases, back to front: menu (under MENUGAME), HUD (under GAMEPLAY), overlay (result
  // screens, loading screens and covers, popups; always active), top (ads; always active).
  vt::GameObject* menuCanvas = nullptr;
  vt::GameObject* hudCanvas = nullptr;
  vt::GameObject* overlayCanvas = nullptr;
  vt::GameObject* topCanvas = nullptr;

  // The 3D world of a run, under GAMEPLAY.
  vt::GameObject* world = nullptr;
  vt::GameObject* trackContainer = nullptr;  // the rows, star lines, finish and background pieces
  vt::GameObject* cameraObject = nullptr;

  // Manager objects, filled by the builder that makes each.
  vt::GameObject* dataObject = nullptr;
  vt::GameObject* bundlerObject = nullptr;
  vt::GameObject* adsObject = nullptr;
  vt::GameObject* adsSystemObject = nullptr;
  vt::GameObject* menuObject = nullptr;
  vt::GameObject* loaderObject = nullptr;
  vt::GameObject* musicObject = nullptr;
  vt::GameObject* sfxObject = nullptr;

  // Made by the content builder for screens built later, which re-parent them into their layouts:
  // the menu's gold balance, the end-game screen's gold balance (inactive until taken) and the
  // play loader's back button (shown after a failed download).
  vt::GameObject* goldMenu = nullptr;
  vt::GameObject* goldEndGame = nullptr;
  vt::GameObject* bundlerButtonBack = nullptr;

  // The rating popup (a ShowPopup; DataManager::puRate), made by the settings builder.
  vt::GameObject* ratePopup = nullptr;

  // The play loader's loading screen (the object of Loader.cgSceneLoad, inside GAMEPLAY on the
  // loader's own canvas, drawn above the overlay). The loader builder takes bundlerButtonBack
  // into it as its last child, so the back button shows on the loading screen and fades with it;
  // a builder that runs later and has something for the loading screen puts it here.
  vt::GameObject* loadingScreen = nullptr;
};
