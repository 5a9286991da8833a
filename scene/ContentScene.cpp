// Builds the content area of the play scene.
#include "content/DataManager.h"
#include "content/AssetBundler.h"
#include "platform/automation/Registry.h"
#include "scene/Builders.h"

void BuildContent(SceneContext& ctx) {
  vt::GameObject* datamanagerObj = ctx.engine->CreateObject("DataManager", ctx.root);
  datamanagerObj->AddComponent<DataManager>();
  ctx.dataObject = datamanagerObj;
  vt::AutomationRegistry::Get().Register("DataManager", datamanagerObj);
  vt::GameObject* assetbundlerObj = ctx.engine->CreateObject("AssetBundler", ctx.root);
  assetbundlerObj->AddComponent<AssetBundler>();
  ctx.bundlerObject = assetbundlerObj;
  vt::AutomationRegistry::Get().Register("AssetBundler", assetbundlerObj);
}
