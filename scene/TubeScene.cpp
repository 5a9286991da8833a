// Builds the tube area of the play scene.
#include "run/TubeController.h"
#include "platform/automation/Registry.h"
#include "scene/Builders.h"

void BuildTube(SceneContext& ctx) {
  vt::GameObject* tubecontrollerObj = ctx.engine->CreateObject("TubeController", ctx.root);
  tubecontrollerObj->AddComponent<TubeController>();
  vt::AutomationRegistry::Get().Register("TubeController", tubecontrollerObj);
}
