#include "run/TubeController.h"

void TubeController::LoadTube() { isLoadDone = true; }
void TubeController::ShowTube() {}
void TubeController::shakeTubeLight() {}
