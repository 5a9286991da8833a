#include "ui/SceneEndGame.h"

void SceneEndGame::ShowEndGame(int, int, int, float) {}
void SceneEndGame::ResetEndGame() {}
void SceneEndGame::Home_Click() {}
void SceneEndGame::Replay_Click() {}
