// Builds the ads area of the play scene.
#include "ads/AdsManager.h"
#include "ads/AdsSystem.h"
#include "platform/automation/Registry.h"
#include "scene/Builders.h"

void BuildAds(SceneContext& ctx) {
  vt::GameObject* adsmanagerObj = ctx.engine->CreateObject("AdsManager", ctx.root);
  adsmanagerObj->AddComponent<AdsManager>();
  ctx.adsObject = adsmanagerObj;
  vt::AutomationRegistry::Get().Register("AdsManager", adsmanagerObj);
  vt::GameObject* adssystemObj = ctx.engine->CreateObject("AdsSystem", ctx.root);
  adssystemObj->AddComponent<AdsSystem>();
  ctx.adsSystemObject = adssystemObj;
  vt::AutomationRegistry::Get().Register("AdsSystem", adssystemObj);
}
