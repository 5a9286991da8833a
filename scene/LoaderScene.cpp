// Builds the loader area of the play scene.
#include "boot/Loader.h"
#include "platform/automation/Registry.h"
#include "scene/Builders.h"

void BuildLoader(SceneContext& ctx) {
  vt::GameObject* loaderObj = ctx.engine->CreateObject("Loader", ctx.root);
  loaderObj->AddComponent<Loader>();
  ctx.loaderObject = loaderObj;
  vt::AutomationRegistry::Get().Register("Loader", loaderObj);
}
