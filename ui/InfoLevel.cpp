#include "ui/InfoLevel.h"

void InfoLevel::GetDataLevel(int id, int) { idLevel = id; }
void InfoLevel::GetDataLevel_EG(int id) { idLevel = id; }
void InfoLevel::ReloadLevel() {}
void InfoLevel::AdsDone_Unlock() {}
void InfoLevel::AdsDone_Unlock_EG() {}
