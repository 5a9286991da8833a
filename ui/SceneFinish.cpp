#include "ui/SceneFinish.h"

void SceneFinish::ShowWinScene(int) {}
void SceneFinish::ButtonAds_Click() {}
void SceneFinish::ButtonNoThank_Click() {}
void SceneFinish::AdsDone_Reward() {}
void SceneFinish::AdsDone_ShowEG() {}
void SceneFinish::ResetScene() {}
