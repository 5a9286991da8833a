/*
 * Registers the launcher and play scenes, and assembles the latter by passing one SceneContext
 * through the area builders, so later ones can use objects that earlier ones left in it.
 */
#include "boot/LoadOpenGame.h"
#include "platform/automation/Registry.h"
#include "scene/Builders.h"
#include "scene/Scenes.h"

using namespace vt;

void BuildFrame(SceneContext& ctx) {
  Engine& e = *ctx.engine;
  ctx.root = e.CreateObject("GamePlay");
  ctx.MENUGAME = e.CreateObject("MENUGAME", ctx.root);
  ctx.GAMEPLAY = e.CreateObject("GAMEPLAY", ctx.root);
  // World and HudCanvas are made beneath this group, so they stay hidden until it is switched on.
  ctx.GAMEPLAY->SetActive(false);
  ctx.world = e.CreateObject("World", ctx.GAMEPLAY);
  ctx.menuCanvas = e.CreateObject("MenuCanvas", ctx.MENUGAME);
  ctx.hudCanvas = e.CreateObject("HudCanvas", ctx.GAMEPLAY);
  // Parented to the root, so hiding either group leaves these two canvases up.
  ctx.overlayCanvas = e.CreateObject("OverlayCanvas", ctx.root);
  ctx.topCanvas = e.CreateObject("TopCanvas", ctx.root);
  AutomationRegistry::Get().Register("MENUGAME", ctx.MENUGAME);
  AutomationRegistry::Get().Register("GAMEPLAY", ctx.GAMEPLAY);
}

void BuildGamePlay(Engine& engine) {
  // Comes before BuildFrame, whose own registrations a later clear would drop.
  AutomationRegistry::Get().Clear();
  SceneContext ctx;
  ctx.engine = &engine;
  BuildFrame(ctx);
  BuildAudio(ctx);
  BuildContent(ctx);
  BuildAds(ctx);
  BuildTube(ctx);
  BuildTrack(ctx);
  // Must precede BuildHud: with no PlayerController instance, its sparks would hang on the world
  // and not follow the car.
  BuildCar(ctx);
  BuildHud(ctx);
  BuildMenu(ctx);
  BuildMySongs(ctx);
  BuildResults(ctx);
  BuildLoader(ctx);
  BuildSettings(ctx);
  BuildPause(ctx);
  BuildNotice(ctx);
  BuildBoot(ctx);
}

void RegisterScenes(Engine& engine) {
  engine.RegisterScene(
      "Launcher", [](Engine& e) { e.CreateObject("LoadOpenGame")->AddComponent<LoadOpenGame>(); });
  engine.RegisterScene("GamePlay", [](Engine& e) { BuildGamePlay(e); });
}
