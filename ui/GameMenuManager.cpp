#include "ui/GameMenuManager.h"

void GameMenuManager::LoadData() {}
vt::Routine GameMenuManager::SpawnLevel() { isLoadDone = true; co_return; }
void GameMenuManager::ButtonMenuTop(int) {}
void GameMenuManager::ButtonAds_GoldMenu() {}
void GameMenuManager::ChangeFav(int, bool, vt::GameObject*) {}
void GameMenuManager::ReloadMenu() {}
