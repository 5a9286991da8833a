// Builds the hud area of the play scene.
#include "run/GamePlayManager.h"
#include "platform/automation/Registry.h"
#include "scene/Builders.h"

void BuildHud(SceneContext& ctx) {
  vt::GameObject* gameplaymanagerObj = ctx.engine->CreateObject("GamePlayManager", ctx.root);
  gameplaymanagerObj->AddComponent<GamePlayManager>();
  vt::AutomationRegistry::Get().Register("GamePlayManager", gameplaymanagerObj);
}
