// Builds the car area of the play scene.
#include "run/PlayerController.h"
#include "run/CameraFollow.h"
#include "platform/automation/Registry.h"
#include "scene/Builders.h"

void BuildCar(SceneContext& ctx) {
  vt::GameObject* playercontrollerObj = ctx.engine->CreateObject("PlayerController", ctx.root);
  playercontrollerObj->AddComponent<PlayerController>();
  vt::AutomationRegistry::Get().Register("PlayerController", playercontrollerObj);
  vt::GameObject* camerafollowObj = ctx.engine->CreateObject("CameraFollow", ctx.root);
  camerafollowObj->AddComponent<CameraFollow>();
  vt::AutomationRegistry::Get().Register("CameraFollow", camerafollowObj);
}
