// Builds the desktop controls of the play scene: the pause of a run (PauseMenu: the pause button
// in the run's overlay, the pause panel with Resume, Home and the 3-2-1 count) and the key routing
// (KeyboardControl: which close, back and first buttons the keys press). The panel sits on a
// canvas of its own in the gameplay group, above the HUD, the start button and the result
// screens, below the popups, the loader's covers and the ads. Built after every other screen so
// the key routing can take their buttons by name.
// Needs: engine, widgets; PauseMenu, KeyboardControl, UiTaiTho, UiTablet.
#include <functional>
#include <string>

#include "art/NeonPalette.h"
#include "art/SpriteFactory.h"
#include "boot/UiTaiTho.h"
#include "platform/automation/Registry.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/RectLayout.h"
#include "platform/widgets/UiSystem.h"
#include "scene/Builders.h"
#include "scene/LayerWiring.h"
#include "scene/SceneKit.h"
#include "ui/KeyboardControl.h"
#include "ui/PauseMenu.h"

using namespace vt;
using scenekit::Backdrop;
using scenekit::Decor;
using scenekit::Element;
using scenekit::GlassFace;
using scenekit::MakeCanvas;
using scenekit::Text;
using scenekit::WithAlpha;

namespace {

constexpr int kPauseSortingOrder = 30;  // above the HUD (4), start button (5), results (20)

Button* ButtonNamed(const std::string& ref) {
  GameObject* o = AutomationRegistry::Get().Find(ref);
  return o ? UiSystem::ButtonOf(o) : nullptr;
}

}  // namespace

void BuildPause(SceneContext& ctx) {
  Engine& e = *ctx.engine;
  AutomationRegistry& reg = AutomationRegistry::Get();
  using namespace NeonPalette;

  GameObject* pauseObj = e.CreateObject("PauseMenu", ctx.root);
  auto* pause = pauseObj->AddComponent<PauseMenu>();
  WirePauseMenu(*pause);
  GameObject* canvas = MakeCanvas(e, "PauseCanvas", ctx.GAMEPLAY ? ctx.GAMEPLAY : ctx.root,
                                  kPauseSortingOrder, true, 0.5f);

  // The pause button: top-left under the progress bar (clear of it on the narrowest phones),
  // moved down under a notch.
  GameObject* button =
      Element(e, "ButtonPause", canvas, Vec2(0.f, 1.f), Vec2(24.f, -160.f), Vec2(104.f, 104.f));
  button->AddComponent<UiTaiTho>();
  button->AddComponent<Image>(SpriteFactory::ButtonBackground(ButtonStyle::Dark))->type =
      Image::Type::Sliced;
  button->AddComponent<Button>()->AddListener([pause] { pause->Pause(); });
  for (float x : {-15.f, 15.f}) {
    GameObject* bar = Element(e, "Bar", button, Vec2(0.5f), Vec2(x, 0.f), Vec2(14.f, 48.f));
    Decor(bar, SpriteFactory::White(), Cyan);
  }
  button->SetActive(false);
  pause->ButtonPause = button;

  // The panel: a dim backdrop that takes every pointer hit, so nothing under it can be pressed.
  GameObject* panel = e.CreateObject("PanelPause", canvas);
  panel->AddComponent<RectLayout>()->Stretch();
  Backdrop(e, panel, 0.7f);
  GameObject* face = Element(e, "Panel", panel, Vec2(0.5f), Vec2(0.f), Vec2(760.f, 720.f));
  GlassFace(e, face, Vec2(760.f, 720.f));
  Label* title =
      Text(Element(e, "Title", face, Vec2(0.5f, 1.f), Vec2(0.f, -60.f), Vec2(700.f, 120.f)),
           "PAUSED", 92.f, Cyan, true);
  title->glowColor = WithAlpha(Magenta, 0.8f);

  GameObject* buttons =
      Element(e, "ButtonsPause", face, Vec2(0.5f), Vec2(0.f, -60.f), Vec2(760.f, 460.f));
  scenekit::TextButton(e, "ButtonResume", buttons, Vec2(0.5f, 0.5f), Vec2(0.f, 90.f),
                       Vec2(520.f, 150.f), ButtonStyle::Cyan, {"RESUME", 64.f},
                       [pause] { pause->Resume_Click(); }, {"PauseMenu.Resume_Click"});
  scenekit::TextButton(e, "ButtonHome", buttons, Vec2(0.5f, 0.5f), Vec2(0.f, -100.f),
                       Vec2(520.f, 150.f), ButtonStyle::Magenta, {"HOME", 64.f},
                       [pause] { pause->Home_Click(); }, {"PauseMenu.Home_Click"});
  pause->ButtonsPause = buttons;

  GameObject* count =
      Element(e, "txtCount", face, Vec2(0.5f), Vec2(0.f, -60.f), Vec2(400.f, 300.f));
  pause->txtCount = Text(count, "3", 220.f, Yellow, true);
  pause->txtCount->glowColor = WithAlpha(Orange, 0.85f);
  count->SetActive(false);
  panel->SetActive(false);
  pause->PanelPause = panel;

  reg.Register("PauseMenu", pauseObj);
  reg.Register("PauseMenu.PanelPause", panel);
  reg.Register("PauseMenu.ButtonPause", button);
  reg.Register("PauseMenu.Pause", button);
  reg.Register("PauseMenu.ButtonsPause", buttons);
  reg.Register("PauseMenu.txtCount", count);

  // The keys. The close and back buttons first (the one on top is the only one a click would
  // reach), then each screen's first button.
  GameObject* keysObj = e.CreateObject("KeyboardControl", ctx.root);
  auto* keys = keysObj->AddComponent<KeyboardControl>();
  for (const char* ref : {"AdsManager.ButtonX_FailMenu", "AdsManager.ButtonX_FailEG",
                          "AdsSystem.ButtonX", "ShowPopup.Rate.HidePopup_Click",
                          "TimingCalibration.Close", "ShowPopup.Settings.HidePopup_Click"})
    if (Button* b = ButtonNamed(ref)) keys->lstEscape.push_back(b);
  for (const char* ref : {"PauseMenu.Resume_Click", "PlayerController.ButtonStart_Click",
                          "AssetBundler.ButtonBack", "SceneEndGame.Replay_Click"})
    if (Button* b = ButtonNamed(ref)) keys->lstConfirm.push_back(b);
  reg.Register("KeyboardControl", keysObj);
}
