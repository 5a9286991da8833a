// Builds the track area of the play scene.
#include "run/SpawnNode.h"
#include "platform/automation/Registry.h"
#include "scene/Builders.h"

void BuildTrack(SceneContext& ctx) {
  vt::GameObject* spawnnodeObj = ctx.engine->CreateObject("SpawnNode", ctx.root);
  spawnnodeObj->AddComponent<SpawnNode>();
  vt::AutomationRegistry::Get().Register("SpawnNode", spawnnodeObj);
}
