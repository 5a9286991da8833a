#include "run/PlayerController.h"

void PlayerController::LoadCar() { isLoadDone = true; }
void PlayerController::ButtonStart_Click() {}
void PlayerController::CarPlay() {}
void PlayerController::CarStop() {}
void PlayerController::ConvertCar(float) {}
void PlayerController::ResetCarContinues() {}
void PlayerController::RosCarLose() {}
void PlayerController::CarWin() {}
void PlayerController::Replay() {}
void PlayerController::CarHit() {}
void PlayerController::PlayDrag() {}
