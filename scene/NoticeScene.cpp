// Builds the link notice: a strip near the bottom of the screen, above every panel and cover of
// the game (but under the boot screen and the ad network's full-screen ads), that shows for a few
// seconds why a store or web link did not open. It takes no clicks.
#include "art/NeonPalette.h"
#include "art/SpriteFactory.h"
#include "platform/automation/Registry.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"
#include "scene/Builders.h"
#include "scene/SceneKit.h"
#include "ui/LinkNotice.h"

using namespace vt;

namespace {
constexpr int kNoticeSortingOrder = 60;  // above the popups (40), ad panels (50), not-saved (55)
}  // namespace

void BuildNotice(SceneContext& ctx) {
  Engine& e = *ctx.engine;
  GameObject* canvas = scenekit::MakeCanvas(
      e, "NoticeCanvas", ctx.topCanvas ? ctx.topCanvas : ctx.root, kNoticeSortingOrder, true);
  auto* notice = canvas->AddComponent<LinkNotice>();
  GameObject* panel = scenekit::Element(e, "PanelNotice", canvas, Vec2(0.5f, 0.f), Vec2(0.f, 330.f),
                                        Vec2(1000.f, 120.f));
  Image* back = scenekit::Decor(panel, SpriteFactory::Panel());
  back->type = Image::Type::Sliced;
  GameObject* text =
      scenekit::Element(e, "txtNotice", panel, Vec2(0.5f), Vec2(0.f), Vec2(940.f, 100.f));
  notice->txtNotice = scenekit::Text(text, "", 32.f, NeonPalette::White, true);
  notice->txtNotice->wordWrap = true;
  notice->Panel = panel;
  panel->SetActive(false);
  AutomationRegistry& reg = AutomationRegistry::Get();
  reg.Register("LinkNotice", canvas);
  reg.Register("LinkNotice.PanelNotice", panel);
  reg.Register("LinkNotice.txtNotice", text);
}
