#include "ads/AdsSystem.h"

void AdsSystem::CheckADS() {}
void AdsSystem::ButtonX() {}
