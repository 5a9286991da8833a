#include "boot/GameManager.h"

void GameManager::RateClick() {}
void GameManager::PolicyClick() {}
