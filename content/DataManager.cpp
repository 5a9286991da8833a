#include "content/DataManager.h"

vt::Routine DataManager::StartLoadData() { isLoadDone = true; co_return; }
void DataManager::LoadData() {}
void DataManager::SetLevel(int) {}
int DataManager::GetLevel(int) { return 0; }
void DataManager::SetLevel_BestStar(int, int) {}
int DataManager::GetLevel_BestStar(int) { return 0; }
void DataManager::SetLevel_Fav(int, int) {}
int DataManager::GetLevel_Fav(int) { return 0; }
void DataManager::LoadDataMoney() {}
bool DataManager::isLevelGold() { return false; }
void DataManager::SetDataEndGame(int, int) {}
void DataManager::SetGoldEG(int) {}
void DataManager::SetDataGoldReward(bool, int) {}
void DataManager::CheckShowRate() {}
