#include "content/AssetBundler.h"

void AssetBundler::LoadAB() { isLoadDone = true; }
void AssetBundler::DownLoadLevel(int) { isLoadDone = true; }
void AssetBundler::ButtonBackMenu() {}
