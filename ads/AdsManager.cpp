#include "ads/AdsManager.h"

void AdsManager::LoadData() { isLoadDone = true; }
void AdsManager::ShowAd_Level(InfoLevel*) {}
void AdsManager::ShowAd_Level_EG(InfoLevel*) {}
void AdsManager::ShowAd_GoldMenu() {}
void AdsManager::ShowAd_Continues() {}
void AdsManager::ShowAd_GoldFinish() {}
void AdsManager::ShowAd_Lose() {}
void AdsManager::ShowAd_Finish() {}
void AdsManager::Show_Banner() {}
void AdsManager::Hide_Banner() {}
void AdsManager::Show_RewardInter() {}
void AdsManager::OpenAdInspector() {}
void AdsManager::ButtonX_FailMenu() {}
void AdsManager::ButtonX_FailEG() {}
