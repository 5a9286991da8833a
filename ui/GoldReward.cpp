#include "ui/GoldReward.h"

void GoldReward::ShowReward(int) {}
