// Builds the settings area of the play scene: GameManager (store page and privacy addresses), the
// settings panel (SettingManager with its three switches and two links, opened by the menu
// header's settings button) and the rating popup that DataManager opens from its return counter
// (DataManager::puRate). Both panels are ShowPopup popups on a canvas of their own under the
// overlay, above the menu and the result screens and below the loader's covers, the ad panels and
// the boot screen. Each popup is a full-screen dimmed backdrop that takes every pointer hit, with
// the panel that pops in on it; they start hidden, transparent and with their buttons off.
#include <functional>
#include <string>

#include "art/NeonPalette.h"
#include "art/SpriteFactory.h"
#include "audio/AudioSourceComponent.h"
#include "audio/SfxManager.h"
#include "boot/GameManager.h"
#include "boot/UiTablet.h"
#include "content/DataManager.h"
#include "platform/automation/Registry.h"
#include "platform/device/Haptics.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/RectLayout.h"
#include "scene/Builders.h"
#include "scene/LayerWiring.h"
#include "scene/MenuArt.h"
#include "scene/SceneKit.h"
#include "ui/SettingManager.h"
#include "ui/ShowPopup.h"
#include "ui/TimingCalibration.h"

using namespace vt;
using scenekit::Backdrop;
using scenekit::Decor;
using scenekit::Element;
using scenekit::GlassFace;
using scenekit::MakeCanvas;
using scenekit::Text;
using scenekit::WithAlpha;

namespace {

constexpr int kPopupSortingOrder = 40;  // above menu and results, below covers (50), boot (100)
// Used twice in SwitchRow, for the slot taken from the column and for the row's own height, so the
// two stay equal when it changes.
constexpr float kSwitchRowHeight = 130.f;

// A hidden popup: backdrop, the panel that scales in, and the group that fades it.
ShowPopup* PopupFrame(Engine& e, const char* name, GameObject* parent, Vec2 panelSize,
                      GameObject*& panel) {
  // `root` fills the canvas and carries both the group and the ShowPopup; only the panel inside it
  // has a size. The caller gets the ShowPopup as the result and the panel through the reference
  // parameter, and puts its own content under that panel.
  GameObject* root = e.CreateObject(name, parent);
  root->AddComponent<RectLayout>()->Stretch();
  auto* group = root->AddComponent<CanvasGroup>();
  group->alpha = 0.f;
  group->interactable = false;  // ShowPopup lets the buttons work once the popup has faded in
  // Made before the panel, so the dimming is drawn under it.
  Backdrop(e, root, 0.85f);
  // The panel holds its halo and face first, so whatever the caller adds is drawn above them.
  panel = Element(e, "Popup", root, Vec2(0.5f), Vec2(0.f), panelSize);
  GlassFace(e, panel, panelSize);
  // Only the panel starts at scale zero. The backdrop is its sibling, not its parent, so it covers
  // the full screen however small the panel is while it pops in.
  panel->transform.localScale = Vec3(0.f);
  auto* popup = root->AddComponent<ShowPopup>();
  popup->canvasG = group;
  popup->Popup = &panel->transform;
  // Switched off only after the frame is complete. Callers go on adding components and children to
  // the hidden popup, so nothing built below may count on its root being active.
  root->SetActive(false);
  return popup;
}

Label* Title(Engine& e, GameObject* panel, const std::string& text, float y, float size) {
  // Anchored to the panel's top centre, so `y` is measured from the top edge and negative values
  // go down. The title therefore keeps its place when the settings panel is fitted to its rows
  // afterwards.
  Label* l = Text(Element(e, "Title", panel, Vec2(0.5f, 1.f), Vec2(0.f, y), Vec2(700.f, 110.f)),
                  text, size, NeonPalette::Cyan, true);
  l->glowColor = WithAlpha(NeonPalette::Magenta, 0.8f);
  return l;
}

// One settings row: an icon on a round plate, the name, and the switch on the right.
Image* SwitchRow(Engine& e, GameObject* panel, const char* name, const char* text, SpritePtr icon,
                 scenekit::Column& rows, bool on, SettingManager* settings,
                 std::function<void()> onClick) {
  // `rows` is the caller's own column, taken by reference: each call uses up one slot, so the
  // order of the SwitchRow calls is the order of the rows on the panel.
  GameObject* row = Element(e, name, panel, Vec2(0.5f, 1.f), rows.Next(kSwitchRowHeight),
                            Vec2(740.f, kSwitchRowHeight));
  Decor(row, SpriteFactory::ButtonBackground(ButtonStyle::Dark),
        WithAlpha(NeonPalette::White, 0.55f))
      ->type = Image::Type::Sliced;
  GameObject* plate = Element(e, "Plate", row, Vec2(0.f, 0.5f), Vec2(20.f, 0.f), Vec2(96.f, 96.f));
  Decor(plate, menuart::Disc(), WithAlpha(NeonPalette::Night, 0.9f));
  Decor(Element(e, "Icon", plate, Vec2(0.5f), Vec2(0.f), Vec2(76.f, 76.f)), std::move(icon))
      ->preserveAspect = true;
  Text(Element(e, "Name", row, Vec2(0.f, 0.5f), Vec2(140.f, 0.f), Vec2(380.f, 80.f)), text, 46.f,
       NeonPalette::White, true, TextAlign::Left);
  // The object name is put together from the row name, so "Music" gives "ButtonMusic" inside the
  // row "Music".
  GameObject* sw = Element(e, std::string("Button") + name, row, Vec2(1.f, 0.5f), Vec2(-22.f, 0.f),
                           Vec2(176.f, 88.f));
  // `on` is read once, to pick the first sprite. Nothing here follows the setting afterwards; the
  // returned image is what gives SettingManager access to the switch.
  auto* img = sw->AddComponent<Image>(on ? settings->ButtonOn : settings->ButtonOff);
  img->preserveAspect = true;
  sw->AddComponent<Button>()->AddListener(std::move(onClick));
  // Returns the switch's image, not the row. The row is the parent of the image's object, which
  // BuildSettings relies on to hide a whole row.
  return img;
}

}  // namespace

// Takes the engine, root, overlay canvas, menu object and data object from the context and leaves
// the rating popup's object in it. The menu and data areas should be built first: without the
// menu's button nothing here opens the settings, and without a DataManager the rating popup stays
// unassigned. The button callbacks hold copies of component pointers and never the context, so
// they don't need it after the build.
void BuildSettings(SceneContext& ctx) {
  Engine& e = *ctx.engine;
  AutomationRegistry& reg = AutomationRegistry::Get();

  GameObject* gamemanagerObj = e.CreateObject("GameManager", ctx.root);
  gamemanagerObj->AddComponent<GameManager>();
  reg.Register("GameManager", gamemanagerObj);

  // One canvas serves all three popups, so their order of creation decides which is drawn on top:
  // settings, then timing, then rating. Without an overlay canvas it hangs directly under the
  // scene root.
  GameObject* canvasObj = MakeCanvas(
      e, "PopupCanvas", ctx.overlayCanvas ? ctx.overlayCanvas : ctx.root, kPopupSortingOrder, true);

  // ---- the settings panel ----
  // Without anything that vibrates the VIBRATION row is hidden and what follows moves up. The
  // panel takes the height of its rows once they are made.
  const bool vibration = vt::Haptics::IsAvailable();
  GameObject* panel = nullptr;
  ShowPopup* settingsPopup = PopupFrame(e, "SettingManager", canvasObj, Vec2(880.f, 1300.f), panel);
  GameObject* settingsObj = settingsPopup->gameObject;
  // Sits on the same object as the ShowPopup, which is why the names "SettingManager" and
  // "ShowPopup.Settings" below both lead to `settingsObj`.
  auto* settings = settingsObj->AddComponent<SettingManager>();
  WireSettings(*settings);
  // Both sprites have to be set before the first SwitchRow call, which reads one of them for the
  // switch's starting look.
  settings->ButtonOn = menuart::SwitchOn();
  settings->ButtonOff = menuart::SwitchOff();
  Title(e, panel, "SETTINGS", -80.f, 76.f);
  // Anchored to the top right corner, so it stays there when the panel's height changes. The last
  // argument lists the automation names, here two for the same button.
  scenekit::TextButton(e, "ButtonClose", panel, Vec2(1.f, 1.f), Vec2(-28.f, -28.f),
                       Vec2(104.f, 104.f), ButtonStyle::Magenta, {"X", 58.f, NeonPalette::White},
                       [settingsPopup] { settingsPopup->HidePopup_Click(); },
                       {"SettingManager.HidePopup_Click", "ShowPopup.Settings.HidePopup_Click"});
  // The rows, top down; the panel grows with them.
  scenekit::Column rows(-220.f, 20.f);
  settings->ButtonMusic =
      SwitchRow(e, panel, "Music", "MUSIC", menuart::MusicIcon(), rows, settings->isOnMusic,
                settings, [settings] { settings->Button_Music(); });
  // Effects follow SfxManager's process-wide switch (on at every app start).
  settings->ButtonSFX =
      SwitchRow(e, panel, "SFX", "SOUND", menuart::SpeakerIcon(), rows, SfxManager::isOn, settings,
                [settings] { settings->Button_SFX(); });
  // A copy by value, taken before the VIBRATION row uses its slot. Putting it back makes the next
  // row start exactly where that row stands.
  const scenekit::Column beforeVibration = rows;
  // Built even on a device that can't vibrate, because the registrations at the end go through
  // `settings->ButtonVibra` without a null check.
  settings->ButtonVibra =
      SwitchRow(e, panel, "Vibra", "VIBRATION", menuart::VibrateIcon(), rows, settings->isVib,
                settings, [settings] { settings->Button_Vibation(); });
  // ButtonVibra is the switch's image, so its object's parent is the row; switching that off also
  // hides the plate, the icon and the name.
  if (!vibration) {
    // Hidden, and taking no room: the rows under it move up.
    settings->ButtonVibra->gameObject->parent()->SetActive(false);
    rows = beforeVibration;
  }
  // The timing panel opens above the settings; the settings stay open behind it.
  GameObject* timing = scenekit::TextButton(e, "ButtonTiming", panel, Vec2(0.5f, 1.f),
                                            rows.Next(110.f, 30.f), Vec2(740.f, 110.f),
                                            ButtonStyle::Cyan, {"TIMING", 46.f, NeonPalette::Night},
                                            [] {}, {"SettingManager.ButtonTiming"});
  GameObject* divider =
      Element(e, "Divider", panel, Vec2(0.5f, 1.f), rows.Next(4.f, 50.f), Vec2(700.f, 4.f));
  Decor(divider, SpriteFactory::White(), WithAlpha(NeonPalette::Cyan, 0.35f));
  scenekit::TextButton(e, "ButtonRate", panel, Vec2(0.5f, 1.f), rows.Next(130.f, 36.f),
                       Vec2(600.f, 130.f), ButtonStyle::Yellow,
                       {"<sprite=3> RATE US", 52.f, NeonPalette::Night},
                       [settings] { settings->Button_Rate(); }, {"SettingManager.Button_Rate"});
  scenekit::TextButton(
      e, "ButtonPrivacy", panel, Vec2(0.5f, 1.f), rows.Next(110.f, 30.f), Vec2(600.f, 110.f),
      ButtonStyle::Dark, {"PRIVACY POLICY", 42.f, NeonPalette::Cyan},
      [settings] { settings->Button_Privacy(); }, {"SettingManager.Button_Privacy"});
  // Room under the last row for the version line.
  rows.FitPanel(panel, 150.f);
  // Anchored to the bottom edge, so it moves with that edge when the panel is fitted and lands in
  // the room kept under the last row. VT_VERSION must be a string literal, since it is joined to
  // the text before it at compile time.
  Label* version =
      Text(Element(e, "Version", panel, Vec2(0.5f, 0.f), Vec2(0.f, 44.f), Vec2(600.f, 44.f)),
           "VeloTunnel  v" VT_VERSION, 30.f, NeonPalette::Grey, false);
  (void)version;

  // The menu header's settings button opens the panel.
  GameObject* open = ctx.menuObject ? ctx.menuObject->Find("Header/Bar/ButtonSetting") : nullptr;
  if (open)
    if (auto* b = open->GetComponent<Button>())
      b->AddListener([settingsPopup] { settingsPopup->ShowPopup_Click(); });

  // ---- the timing panel ----
  GameObject* timingPanel = nullptr;
  // Comes after the settings popup on the same canvas, which is what puts it in front while the
  // settings stay open. Its height is fixed: the lines and buttons below use hand-set offsets from
  // the top edge, not a column.
  ShowPopup* timingPopup =
      PopupFrame(e, "TimingCalibration", canvasObj, Vec2(880.f, 1160.f), timingPanel);
  auto* calib = timingPopup->gameObject->AddComponent<TimingCalibration>();
  // Points at the source held inside the component and doesn't own it. The component's object is a
  // child of the popup, so it belongs to the same tree as `calib`.
  calib->aSource = &e.CreateObject("aSource", timingPopup->gameObject)
                        ->AddComponent<AudioSourceComponent>()
                        ->source;
  Title(e, timingPanel, "TIMING", -80.f, 76.f);
  // Makes an empty label and returns it for `calib` to fill. It captures by reference, which is
  // fine only because it is called within this function and never stored.
  auto line = [&](const char* name, float y, float size, Color color) {
    Label* l = Text(Element(e, name, timingPanel, Vec2(0.5f, 1.f), Vec2(0.f, y), Vec2(780.f, 70.f)),
                    "", size, color, false);
    return l;
  };
  calib->txtStatus = line("Status", -190.f, 40.f, NeonPalette::White);
  calib->Mark =
      Decor(Element(e, "Mark", timingPanel, Vec2(0.5f, 1.f), Vec2(0.f, -320.f), Vec2(140.f, 140.f)),
            menuart::Disc(), NeonPalette::Cyan);
  // The mark, like the beat light below, is made transparent rather than inactive, so nothing
  // shows at first and a change of alpha is enough to reveal it.
  calib->Mark->SetAlpha(0.f);
  calib->BeatLight = Decor(
      Element(e, "BeatLight", timingPanel, Vec2(0.5f, 1.f), Vec2(300.f, -320.f), Vec2(70.f, 70.f)),
      menuart::Disc(), NeonPalette::Magenta);
  calib->BeatLight->SetAlpha(0.f);
  scenekit::TextButton(e, "ButtonTestAudio", timingPanel, Vec2(0.5f, 1.f), Vec2(0.f, -490.f),
                       Vec2(640.f, 110.f), ButtonStyle::Green,
                       {"TEST AUDIO", 46.f, NeonPalette::Night},
                       [calib] { calib->StartAudioTest(); }, {"TimingCalibration.StartAudioTest"});
  scenekit::TextButton(
      e, "ButtonTestVisual", timingPanel, Vec2(0.5f, 1.f), Vec2(0.f, -620.f), Vec2(640.f, 110.f),
      ButtonStyle::Cyan, {"TEST VISUAL", 46.f, NeonPalette::Night},
      [calib] { calib->StartVisualTest(); }, {"TimingCalibration.StartVisualTest"});
  calib->txtAudio = line("Audio", -750.f, 42.f, NeonPalette::Cyan);
  scenekit::TextButton(e, "ButtonMinus", timingPanel, Vec2(0.5f, 1.f), Vec2(-320.f, -850.f),
                       Vec2(100.f, 100.f), ButtonStyle::Dark, {"-", 58.f, NeonPalette::White},
                       [calib] { calib->AudioMinus(); }, {"TimingCalibration.AudioMinus"});
  scenekit::TextButton(e, "ButtonPlus", timingPanel, Vec2(0.5f, 1.f), Vec2(320.f, -850.f),
                       Vec2(100.f, 100.f), ButtonStyle::Dark, {"+", 58.f, NeonPalette::White},
                       [calib] { calib->AudioPlus(); }, {"TimingCalibration.AudioPlus"});
  // The bar reaches 230 units to each side of the centre. The 100 wide minus and plus buttons
  // stand at -320 and 320, so their inner edges are at 270 and leave a gap of 40 on each side.
  GameObject* bar =
      Element(e, "Slider", timingPanel, Vec2(0.5f, 1.f), Vec2(0.f, -850.f), Vec2(460.f, 28.f));
  Decor(bar, SpriteFactory::White(), WithAlpha(NeonPalette::White, 0.2f));
  calib->SliderFill = Decor(Element(e, "Fill", bar, Vec2(0.5f), Vec2(0.f), Vec2(460.f, 28.f)),
                            SpriteFactory::White(), NeonPalette::Cyan);
  // Added after the fill so that it stays visible over it. At 48 units high on a 28 high bar it
  // sticks out by 10 above and below, marking the middle.
  Decor(Element(e, "Zero", bar, Vec2(0.5f), Vec2(0.f), Vec2(4.f, 48.f)), SpriteFactory::White(),
        NeonPalette::White);
  calib->txtVisual = line("Visual", -960.f, 38.f, NeonPalette::White);
  calib->txtLatency = line("Latency", -1040.f, 30.f, NeonPalette::Grey);
  scenekit::TextButton(e, "ButtonClose", timingPanel, Vec2(1.f, 1.f), Vec2(-28.f, -28.f),
                       Vec2(104.f, 104.f), ButtonStyle::Magenta, {"X", 58.f, NeonPalette::White},
                       [calib, timingPopup] {
                         // This button has to do both: Close ends things on the calibration's
                         // side, then the popup is hidden. Another button that closes this panel
                         // would need the same two calls in this order.
                         calib->Close();
                         timingPopup->HidePopup_Click();
                       },
                       {"TimingCalibration.Close"});
  // Adds to the empty action given when the button was made, now that there is a popup to open.
  if (auto* b = timing->GetComponent<Button>())
    b->AddListener([timingPopup] { timingPopup->ShowPopup_Click(); });

  // ---- the rating popup ----
  GameObject* ratePanel = nullptr;
  ShowPopup* ratePopup = PopupFrame(e, "PopupRate", canvasObj, Vec2(860.f, 900.f), ratePanel);
  Title(e, ratePanel, "LOVE THE RIDE?", -80.f, 64.f);
  for (int i = 0; i < 5; ++i) {
    // Centres the five stars: x runs -260, -130, 0, 130, 260, which leaves 10 units between stars
    // 120 wide.
    float x = (i - 2) * 130.f;
    // Bends the row into a shallow arch. The lifts are 0, 10, 20, 10, 0, so y is -230 for the
    // outer stars, -220 for the next two and -210 for the middle one.
    float lift = (i == 2) ? 20.f : (i == 1 || i == 3) ? 10.f : 0.f;
    Decor(Element(e, "Star" + std::to_string(i), ratePanel, Vec2(0.5f, 1.f), Vec2(x, -230.f + lift),
                  Vec2(120.f, 120.f)),
          SpriteFactory::Star(true))
        ->preserveAspect = true;
  }
  Label* message =
      Text(Element(e, "Message", ratePanel, Vec2(0.5f, 1.f), Vec2(0.f, -400.f), Vec2(720.f, 150.f)),
           "Give us five stars in the store.\nIt keeps new songs coming!", 40.f, NeonPalette::White,
           false);
  // The text brings its own line break; wrapping covers a line that would still be wider than the
  // 720 unit box.
  message->wordWrap = true;
  message->lineSpacing = 1.15f;
  // This button and LATER are anchored to the bottom edge, so their y values count upwards, unlike
  // the negative offsets from the top used above.
  scenekit::TextButton(e, "ButtonRate", ratePanel, Vec2(0.5f, 0.f), Vec2(0.f, 190.f),
                       Vec2(560.f, 130.f), ButtonStyle::Green,
                       {"RATE NOW", 56.f, NeonPalette::Night},
                       [settings, ratePopup] {
                         // Shares SettingManager's action with the settings panel's own rate
                         // button. The settings panel may well be hidden at this point; the call
                         // goes straight to its component.
                         settings->Button_Rate();
                         ratePopup->HidePopupNoSound();
                       },
                       {"DataManager.puRate.Button_Rate", "ShowPopup.Rate.Button_Rate"});
  scenekit::TextButton(e, "ButtonLater", ratePanel, Vec2(0.5f, 0.f), Vec2(0.f, 50.f),
                       Vec2(400.f, 100.f), ButtonStyle::Dark, {"LATER", 42.f, NeonPalette::Grey},
                       [ratePopup] { ratePopup->HidePopup_Click(); },
                       {"DataManager.puRate.HidePopup_Click", "ShowPopup.Rate.HidePopup_Click"});
  scenekit::TextButton(e, "ButtonClose", ratePanel, Vec2(1.f, 1.f), Vec2(-28.f, -28.f),
                       Vec2(104.f, 104.f), ButtonStyle::Magenta, {"X", 58.f, NeonPalette::White},
                       [ratePopup] { ratePopup->HidePopup_Click(); },
                       {"DataManager.puRate.ButtonClose"});
  ctx.ratePopup = ratePopup->gameObject;
  // The fallback to the instance applies only when the context has no data object. A data object
  // without a DataManager gives null, and then `puRate` is left as it is.
  DataManager* data =
      ctx.dataObject ? ctx.dataObject->GetComponent<DataManager>() : DataManager::instance;
  if (data) data->puRate = ratePopup;

  // Names for the automation driver.
  reg.Register("SettingManager", settingsObj);
  // Each switch gets two names for one object: one by the field that holds its image, one by the
  // operation its click calls.
  reg.Register("SettingManager.ButtonMusic", settings->ButtonMusic->gameObject);
  reg.Register("SettingManager.ButtonSFX", settings->ButtonSFX->gameObject);
  reg.Register("SettingManager.ButtonVibra", settings->ButtonVibra->gameObject);
  reg.Register("SettingManager.Button_Music", settings->ButtonMusic->gameObject);
  reg.Register("SettingManager.Button_SFX", settings->ButtonSFX->gameObject);
  reg.Register("SettingManager.Button_Vibation", settings->ButtonVibra->gameObject);
  if (open) reg.Register("SettingManager.ShowPopup_Click", open);
  reg.Register("ShowPopup.Settings", settingsObj);
  // The group sits on the popup's root, so its name leads to the same object as the popup itself,
  // while the ".Popup" name leads to the panel that scales. The rating popup's names below follow
  // the same pattern.
  reg.Register("ShowPopup.Settings.canvasG", settingsObj);
  reg.Register("ShowPopup.Settings.Popup", panel);
  if (open) reg.Register("ShowPopup.Settings.ShowPopup_Click", open);
  reg.Register("TimingCalibration", timingPopup->gameObject);
  reg.Register("TimingCalibration.txtStatus", calib->txtStatus->gameObject);
  reg.Register("TimingCalibration.txtAudio", calib->txtAudio->gameObject);
  reg.Register("TimingCalibration.txtVisual", calib->txtVisual->gameObject);
  reg.Register("TimingCalibration.txtLatency", calib->txtLatency->gameObject);
  reg.Register("TimingCalibration.Mark", calib->Mark->gameObject);
  reg.Register("DataManager.puRate", ratePopup->gameObject);
  reg.Register("DataManager.puRate.Popup", ratePanel);
  reg.Register("ShowPopup.Rate", ratePopup->gameObject);
  reg.Register("ShowPopup.Rate.canvasG", ratePopup->gameObject);
  reg.Register("ShowPopup.Rate.Popup", ratePanel);
}
