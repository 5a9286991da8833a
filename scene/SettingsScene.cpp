// Builds the settings area of the play scene.
#include "boot/GameManager.h"
#include "platform/automation/Registry.h"
#include "scene/Builders.h"

void BuildSettings(SceneContext& ctx) {
  vt::GameObject* gamemanagerObj = ctx.engine->CreateObject("GameManager", ctx.root);
  gamemanagerObj->AddComponent<GameManager>();
  vt::AutomationRegistry::Get().Register("GameManager", gamemanagerObj);
}
