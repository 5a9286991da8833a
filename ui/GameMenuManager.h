// GameMenuManager: placeholder with the operations the rest of the game calls; its owner fills it in.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/engine/GameObject.h"



class GameMenuManager : public vt::Manager<GameMenuManager> {
 public:
  bool isLoadDone = false;
  void LoadData();
  vt::Routine SpawnLevel();
  void ButtonMenuTop(int idMenu);
  void ButtonAds_GoldMenu();
  void ChangeFav(int id, bool isAdd, vt::GameObject* Level);
  void ReloadMenu();
};
