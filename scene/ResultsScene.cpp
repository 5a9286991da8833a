// Builds the results area of the play scene.
#include "ui/SceneEndGame.h"
#include "ui/SceneContinues.h"
#include "ui/SceneFinish.h"
#include "platform/automation/Registry.h"
#include "scene/Builders.h"

void BuildResults(SceneContext& ctx) {
  vt::GameObject* sceneendgameObj = ctx.engine->CreateObject("SceneEndGame", ctx.root);
  sceneendgameObj->AddComponent<SceneEndGame>();
  vt::AutomationRegistry::Get().Register("SceneEndGame", sceneendgameObj);
  vt::GameObject* scenecontinuesObj = ctx.engine->CreateObject("SceneContinues", ctx.root);
  scenecontinuesObj->AddComponent<SceneContinues>();
  vt::AutomationRegistry::Get().Register("SceneContinues", scenecontinuesObj);
  vt::GameObject* scenefinishObj = ctx.engine->CreateObject("SceneFinish", ctx.root);
  scenefinishObj->AddComponent<SceneFinish>();
  vt::AutomationRegistry::Get().Register("SceneFinish", scenefinishObj);
}
