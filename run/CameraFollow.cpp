#include "run/CameraFollow.h"

void CameraFollow::LoadCamera() { ResetCamera(); }
void CameraFollow::ResetCamera() { isLoadDone = true; }
void CameraFollow::CameraStart() {}
void CameraFollow::CameraShaker() {}
void CameraFollow::CameraSpeedUp() {}
void CameraFollow::CameraSpeedDown() {}
void CameraFollow::CameraWin() {}
