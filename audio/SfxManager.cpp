#include "audio/SfxManager.h"

void SfxManager::SFX_Click() {}
void SfxManager::SFX_Click_Status() {}
void SfxManager::SFX_Play() {}
void SfxManager::SFX_Start() {}
void SfxManager::SFX_ClickShop() {}
void SfxManager::SFX_ClickShop_select() {}
void SfxManager::SFX_GoldUp() {}
void SfxManager::SFX_GoldDown() {}
void SfxManager::SFX_GoldNot() {}
void SfxManager::SFX_GoldShow() {}
void SfxManager::SFX_WinClap() {}
void SfxManager::SFX_BoxReward() {}
void SfxManager::SFX_Count() {}
void SfxManager::SFX_Receive() {}
void SfxManager::SFX_CollDie() {}
void SfxManager::SFX_Finish() {}
void SfxManager::SFX_Glass() {}
void SfxManager::SFX_StarEnd() {}
void SfxManager::SFX_ScoreUp() {}
void SfxManager::SFX_StarLine() {}
void SfxManager::SFX_BallDrop() {}
void SfxManager::SFX_EndGame() {}
void SfxManager::SFX_ModeOn() {}
void SfxManager::SFX_LuckyDone() {}
void SfxManager::SFX_CountStart() {}
void SfxManager::SFX_CountEnd() {}
void SfxManager::SFX_HitCube() {}
void SfxManager::SFX_PopWin() {}
void SfxManager::SFXSettingClick() {}
void SfxManager::SFX_StarEG(int) {}
void SfxManager::SFX_CountScore(float) {}
bool SfxManager::isSetSFX() { isOn = !isOn; return isOn; }
