// Builds the boot area of the play scene.
#include "boot/LOADOPEN.h"
#include "platform/automation/Registry.h"
#include "scene/Builders.h"

void BuildBoot(SceneContext& ctx) {
  vt::GameObject* loadopenObj = ctx.engine->CreateObject("LOADOPEN", ctx.root);
  loadopenObj->AddComponent<LOADOPEN>();
  vt::AutomationRegistry::Get().Register("LOADOPEN", loadopenObj);
}
