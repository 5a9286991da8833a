// Builds the menu area of the play scene.
#include "ui/GameMenuManager.h"
#include "platform/automation/Registry.h"
#include "scene/Builders.h"

void BuildMenu(SceneContext& ctx) {
  vt::GameObject* gamemenumanagerObj = ctx.engine->CreateObject("GameMenuManager", ctx.root);
  gamemenumanagerObj->AddComponent<GameMenuManager>();
  ctx.menuObject = gamemenumanagerObj;
  vt::AutomationRegistry::Get().Register("GameMenuManager", gamemenumanagerObj);
}
