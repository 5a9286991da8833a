// Builds the audio area of the play scene: MusicManager with its music source and SfxManager with
// its effects source and the synthesised effect clips. Each source sits on an object of its own
// under its manager ("MusicManager/aSource", "SfxManager/aSource"), registered for the
// automation driver as "MusicManager.aSource" and "SfxManager.aSource", so scripts can read the
// source's volume, mute flag, playing state and position.
#include "audio/AudioSourceComponent.h"
#include "audio/MusicManager.h"
#include "audio/SfxManager.h"
#include "audio/SfxSynth.h"
#include "platform/automation/Registry.h"
#include "scene/Builders.h"

using namespace vt;

namespace {

AudioSource* MakeSource(Engine& e, GameObject* owner) {
  GameObject* obj = e.CreateObject("aSource", owner);
  return &obj->AddComponent<AudioSourceComponent>()->source;
}

}  // namespace

void BuildAudio(SceneContext& ctx) {
  Engine& e = *ctx.engine;
  AutomationRegistry& reg = AutomationRegistry::Get();

  GameObject* musicObj = e.CreateObject("MusicManager", ctx.root);
  auto* music = musicObj->AddComponent<MusicManager>();
  music->aSource = MakeSource(e, musicObj);
  // The run's song plays once: after the finish it plays out under the result screens and the
  // return to the menu restarts it for the preview. Pitch 1, so the game clock runs at 1.
  music->aSource->SetLoop(false);
  music->aSource->SetPitch(1.f);
  music->aSource->SetVolume(0.f);
  ctx.musicObject = musicObj;

  GameObject* sfxObj = e.CreateObject("SfxManager", ctx.root);
  auto* sfx = sfxObj->AddComponent<SfxManager>();
  sfx->aSource = MakeSource(e, sfxObj);
  SfxSynth::Fill(*sfx);
  ctx.sfxObject = sfxObj;

  reg.Register("MusicManager", musicObj);
  reg.Register("MusicManager.aSource", musicObj->Find("aSource"));
  reg.Register("SfxManager", sfxObj);
  reg.Register("SfxManager.aSource", sfxObj->Find("aSource"));
}
