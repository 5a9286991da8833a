// Builds what adding the player's own songs needs: MySongsMenu (on an object that stays active
// during runs), the "Add song" entry at the top of the song list (a short text, a path field and
// an ADD button; on a device with a file picker instead, one ADD A SONG button that opens it;
// MySongsMenu shows it with the MY SONGS tab) and the progress card that floats
// above the menu's footer while a song is analysed and shows the outcome afterwards.
// Runs after the menu builder, whose list it adds to.
#include "art/NeonPalette.h"
#include "art/SpriteFactory.h"
#include "platform/automation/Registry.h"
#include "platform/device/FilePicker.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/RectLayout.h"
#include "platform/widgets/RecycledList.h"
#include "platform/widgets/TextField.h"
#include "scene/Builders.h"
#include "scene/SceneKit.h"
#include "scene/SongCard.h"
#include "ui/GameMenuManager.h"
#include "ui/MySongsMenu.h"

using namespace vt;
using scenekit::Bind;
using scenekit::Decor;
using scenekit::Element;
using scenekit::Text;
using scenekit::WithAlpha;

namespace {

constexpr float kPanelHeight = 250.f;
constexpr float kProgressHeight = 170.f;
constexpr float kFooterTop = 200.f;  // the menu footer's height

}  // namespace

void BuildMySongs(SceneContext& ctx) {
  Engine& e = *ctx.engine;
  AutomationRegistry& reg = AutomationRegistry::Get();
  GameObject* obj = e.CreateObject("MySongsMenu", ctx.root);
  auto* mine = obj->AddComponent<MySongsMenu>();
  reg.Register("MySongsMenu", obj);

  GameMenuManager* menu =
      ctx.menuObject ? ctx.menuObject->GetComponent<GameMenuManager>() : GameMenuManager::instance;
  if (!menu || !menu->Content) return;

  // The entry at the top of the list, where the first row would start; MySongsMenu moves the
  // rows down below it while it is shown.
  GameObject* panel = e.CreateObject("AddSong", menu->Content->gameObject);
  const float top = menu->List ? menu->List->paddingTop : 0.f;
  panel->AddComponent<RectLayout>()->Place(Vec2(0.5f, 1.f), Vec2(0.f, -top),
                                           Vec2(kSongCardWidth, kPanelHeight));
  mine->heightAddPanel = kPanelHeight;
  panel->AddComponent<Image>(SpriteFactory::Panel())->type = Image::Type::Sliced;
  if (FilePicker::Available()) {
    // A device where no path is typed (a phone's page): one button opens its file picker, and
    // files dropped on the page come in the same way.
    Label* heading =
        Text(Element(e, "Title", panel, Vec2(0.f, 1.f), Vec2(36.f, -22.f), Vec2(900.f, 60.f)),
             "PLAY YOUR OWN MUSIC", 46.f, NeonPalette::Cyan, true, TextAlign::Left);
    heading->glowColor = WithAlpha(NeonPalette::Magenta, 0.4f);
    Label* hint =
        Text(Element(e, "Hint", panel, Vec2(0.f, 1.f), Vec2(36.f, -80.f), Vec2(930.f, 44.f)),
             "Pick an audio file on this device, or drop one here", 30.f, NeonPalette::Grey, false,
             TextAlign::Left);
    scenekit::Fit(hint, 0.8f);
    GameObject* pick = scenekit::TextButton(e, "ButtonAddSong", panel, Vec2(0.5f, 0.f),
                                            Vec2(0.f, 26.f), Vec2(640.f, 90.f), ButtonStyle::Green,
                                            {"ADD A SONG", 46.f, NeonPalette::Night});
    Bind(pick, [mine] { mine->ButtonAddSong_Click(); });
    panel->SetActive(false);
    mine->AddPanel = panel;
    reg.Register("MySongsMenu.ButtonAddSong_Click", pick);
  } else {
    Label* title =
        Text(Element(e, "Title", panel, Vec2(0.f, 1.f), Vec2(36.f, -22.f), Vec2(600.f, 60.f)),
             "ADD A SONG", 46.f, NeonPalette::Cyan, true, TextAlign::Left);
    title->glowColor = WithAlpha(NeonPalette::Magenta, 0.4f);
    Text(Element(e, "Hint", panel, Vec2(0.f, 1.f), Vec2(36.f, -80.f), Vec2(930.f, 44.f)),
         "Drop an audio file on the window, or type its path:", 30.f, NeonPalette::Grey, false,
         TextAlign::Left);
    GameObject* field =
        Element(e, "PathField", panel, Vec2(0.f, 0.f), Vec2(30.f, 26.f), Vec2(700.f, 90.f));
    Decor(field, SpriteFactory::BarBack())->type = Image::Type::Sliced;
    Label* path =
        Text(Element(e, "txtPath", field, Vec2(0.f, 0.5f), Vec2(28.f, 0.f), Vec2(650.f, 70.f)), "",
             32.f, NeonPalette::White, false, TextAlign::Left);
    path->richText = false;
    // The entry keeps its caret and scrolls a long path sideways inside the field.
    auto* entry = path->gameObject->AddComponent<vt::TextField>();
    entry->label = path;
    entry->placeholder = "type the path of an audio file";
    entry->placeholderColor = vt::Color(0.55f, 0.5f, 0.7f, 1.f);
    entry->textColor = NeonPalette::White;
    GameObject* add = scenekit::TextButton(e, "ButtonAddSong", panel, Vec2(1.f, 0.f),
                                           Vec2(-30.f, 26.f), Vec2(220.f, 90.f), ButtonStyle::Green,
                                           {"ADD", 46.f, NeonPalette::Night});
    Bind(add, [mine] { mine->ButtonAddSong_Click(); });
    panel->SetActive(false);
    mine->AddPanel = panel;
    mine->txtPath = path;
    mine->fieldPath = entry;
    entry->onSubmit = [mine] { mine->ButtonAddSong_Click(); };

    reg.Register("MySongsMenu.txtPath", path->gameObject);
    reg.Register("MySongsMenu.ButtonAddSong_Click", add);
  }

  // The progress card, above the footer, over the list.
  GameObject* card = Element(e, "MySongsProgress", ctx.menuObject, Vec2(0.5f, 0.f),
                             Vec2(0.f, kFooterTop + 16.f), Vec2(kSongCardWidth, kProgressHeight));
  card->AddComponent<Image>(SpriteFactory::Panel())->type = Image::Type::Sliced;
  card->AddComponent<vt::Button>()->AddListener([mine] { mine->ButtonProgress_Click(); });
  Label* name = Text(
      Element(e, "txtProgressName", card, Vec2(0.f, 1.f), Vec2(36.f, -18.f), Vec2(930.f, 52.f)), "",
      40.f, NeonPalette::White, true, TextAlign::Left);
  name->richText = false;
  scenekit::Fit(name, 0.8f);
  Label* state =
      Text(Element(e, "txtProgress", card, Vec2(0.f, 1.f), Vec2(36.f, -72.f), Vec2(930.f, 44.f)),
           "", 32.f, NeonPalette::Cyan, false, TextAlign::Left);
  state->richText = false;
  // A refusal's reason can be long ("... (a song needs 20 s or more)"): it fits the card.
  scenekit::Fit(state, 0.8f);
  GameObject* barBack =
      Element(e, "BarBack", card, Vec2(0.5f, 0.f), Vec2(0.f, 18.f), Vec2(928.f, 26.f));
  Decor(barBack, SpriteFactory::BarBack())->type = Image::Type::Sliced;
  GameObject* bar = scenekit::Stretched(e, "barProgress", barBack);
  Image* fill = Decor(bar, SpriteFactory::BarFill());
  fill->type = Image::Type::Sliced;
  fill->fillAmount = 0.f;
  card->SetActive(false);
  mine->ProgressCard = card;
  mine->txtProgressName = name;
  mine->txtProgress = state;
  mine->barProgress = fill;

  reg.Register("MySongsMenu.AddPanel", panel);
  reg.Register("MySongsMenu.ProgressCard", card);
  reg.Register("MySongsMenu.ButtonProgress_Click", card);
  reg.Register("MySongsMenu.txtProgressName", name->gameObject);
  reg.Register("MySongsMenu.txtProgress", state->gameObject);
  reg.Register("MySongsMenu.barProgress", bar);
}
