// Builds the audio area of the play scene.
#include "audio/MusicManager.h"
#include "audio/SfxManager.h"
#include "platform/automation/Registry.h"
#include "scene/Builders.h"

void BuildAudio(SceneContext& ctx) {
  vt::GameObject* musicmanagerObj = ctx.engine->CreateObject("MusicManager", ctx.root);
  musicmanagerObj->AddComponent<MusicManager>();
  ctx.musicObject = musicmanagerObj;
  vt::AutomationRegistry::Get().Register("MusicManager", musicmanagerObj);
  vt::GameObject* sfxmanagerObj = ctx.engine->CreateObject("SfxManager", ctx.root);
  sfxmanagerObj->AddComponent<SfxManager>();
  ctx.sfxObject = sfxmanagerObj;
  vt::AutomationRegistry::Get().Register("SfxManager", sfxmanagerObj);
}
