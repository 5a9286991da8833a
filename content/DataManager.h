// DataManager: placeholder with the operations the rest of the game calls; its owner fills it in.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "content/InfoDataLevel.h"
#include <vector>



class DataManager : public vt::Manager<DataManager> {
 public:
  bool isLoadDone = false;
  static inline std::vector<InfoDataLevel> listLevels;
  vt::Routine StartLoadData();
  void LoadData();
  void SetLevel(int idLevel);
  int GetLevel(int idLevel);
  void SetLevel_BestStar(int idLevel, int iStar);
  int GetLevel_BestStar(int idLevel);
  void SetLevel_Fav(int id, int iFav);
  int GetLevel_Fav(int id);
  void LoadDataMoney();
  bool isLevelGold();
  void SetDataEndGame(int idLevel, int iStar);
  void SetGoldEG(int goldPlus);
  void SetDataGoldReward(bool isEndGame, int value);
  void CheckShowRate();
};
