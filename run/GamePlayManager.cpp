#include "run/GamePlayManager.h"

void GamePlayManager::LoadData(int id) { idLevel = id; }
void GamePlayManager::START_GAMEPLAY() {}
void GamePlayManager::EffectPerfect() {}
void GamePlayManager::ScorePlus() {}
void GamePlayManager::EffectMiss() {}
void GamePlayManager::SetLineStar() {}
void GamePlayManager::ShakeStar() {}
void GamePlayManager::StarLineOff() {}
void GamePlayManager::ShowFinish() {}
void GamePlayManager::ShowEndGame(float) {}
void GamePlayManager::ResetDataGamePlay() {}
