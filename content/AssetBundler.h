// AssetBundler: placeholder with the operations the rest of the game calls; its owner fills it in.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include <string>



class AssetBundler : public vt::Manager<AssetBundler> {
 public:
  bool isLoadDone = false;
  std::string strData;
  void LoadAB();
  void DownLoadLevel(int idLevel);
  void ButtonBackMenu();
};
