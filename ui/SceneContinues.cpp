#include "ui/SceneContinues.h"

void SceneContinues::Show() {}
void SceneContinues::ButtonAds_Click() {}
void SceneContinues::ButtonClose_Click() {}
void SceneContinues::AdsDone_Reward() {}
void SceneContinues::AdsDone_ShowEG() {}
void SceneContinues::ResetScene() {}
