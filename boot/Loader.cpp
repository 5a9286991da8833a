#include "boot/Loader.h"

void Loader::LoadOpenDone() {}
void Loader::LoadToPlay(int) {}
void Loader::LoadToPlay_EG(int) {}
void Loader::LoadBarLocalPer() {}
void Loader::LoadBarServerPer(float) {}
void Loader::DownloadError() {}
void Loader::RestartGame() {}
void Loader::EndGame_BackMenu() {}
void Loader::AB_BackMenu() {}
bool Loader::fillAmountBar() { return false; }
