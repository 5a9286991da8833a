#include "run/LoopMapOther.h"

void LoopMapOther::ResetLoopMap() {}
