// SceneKit: the object makers shared by the scene builders (see SceneKit.h).
#include "scene/SceneKit.h"

#include <utility>

#include "art/NeonPalette.h"
#include "art/SpriteFactory.h"
#include "boot/UiTablet.h"
#include "platform/automation/Registry.h"
#include "platform/render/MeshRenderer.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/RectLayout.h"
#include "platform/widgets/RecycledList.h"

using namespace vt;

namespace scenekit {

namespace {
// Shared by GlassFace, which sizes the halo, and FitPanel, which resizes it; both must use the
// same value. The halo is centred, so half of the margin, 130, shows on each side.
constexpr float kGlassHaloMargin =
    260.f;  // how much wider and taller a glass halo is than its panel
}  // namespace

Color WithAlpha(Color c, float a) { return Color(c.r, c.g, c.b, a); }

GameObject* Element(Engine& e, const std::string& name, GameObject* parent, Vec2 anchor,
                    Vec2 offset, Vec2 size) {
  GameObject* obj = e.CreateObject(name, parent);
  // The pivot equals the anchor, so `offset` is measured from the matching point of the element
  // itself: anchor (0.5, 1) with offset (0, -40) puts its top edge 40 below the parent's top.
  obj->AddComponent<RectLayout>()->Place(anchor, offset, size);
  return obj;
}

GameObject* Stretched(Engine& e, const std::string& name, GameObject* parent) {
  GameObject* obj = e.CreateObject(name, parent);
  obj->AddComponent<RectLayout>()->Stretch();
  return obj;
}

GameObject* Backdrop(Engine& e, GameObject* parent, float alpha) {
  GameObject* dim = e.CreateObject("Dim", parent);
  dim->AddComponent<RectLayout>()->Stretch(-200.f, -200.f, -200.f, -200.f);
  // Added directly rather than through Decor, so raycastTarget keeps Image's own default here.
  dim->AddComponent<Image>(SpriteFactory::White(), Color(0.f, 0.f, 0.02f, alpha));
  return dim;
}

void GlassFace(Engine& e, GameObject* panel, Vec2 size) {
  // Made before the glass layers so that it lies behind them. FitPanel looks the child up by the
  // name "Halo", so the two must change together.
  Decor(Element(e, "Halo", panel, Vec2(0.5f), Vec2(0.f), size + Vec2(kGlassHaloMargin)),
        SpriteFactory::Glow(), WithAlpha(NeonPalette::Violet, 0.35f));
  for (const char* layer : {"Back", "Face"}) {
    GameObject* glass = e.CreateObject(layer, panel);
    // These layers stretch with the panel, so FitPanel only has to resize the panel and its
    // fixed-size halo.
    glass->AddComponent<RectLayout>()->Stretch();
    glass->AddComponent<Image>(SpriteFactory::Panel())->type = Image::Type::Sliced;
  }
}

Image* Decor(GameObject* obj, SpritePtr sprite, Color color) {
  auto* img = obj->AddComponent<Image>(std::move(sprite), color);
  // Without this a decoration would take the hits meant for what it covers, and a halo would take
  // them up to 130 outside its panel.
  img->raycastTarget = false;
  return img;
}

Label* Fit(Label* label, float smallest) {
  // The floor is worked out once from the current size, so set fontSize before calling Fit: 46 at
  // a share of 0.6 gives 27.6.
  label->minFontSize = label->fontSize * smallest;
  return label;
}

Label* Text(GameObject* obj, const std::string& text, float size, Color color, bool bold,
            TextAlign align) {
  auto* l = obj->AddComponent<Label>(text, size);
  l->color = color;
  l->bold = bold;
  l->alignment = align;
  return l;
}

void Bind(GameObject* button, std::function<void()> fn) {
  // The click is added to those the button already has, such as the `onClick` given when it was
  // made. `button` itself must not be null.
  if (auto* b = button->GetComponent<Button>()) b->AddListener(std::move(fn));
}

GameObject* Named(GameObject* obj, std::initializer_list<std::string> refs) {
  // An empty list, the default for the button makers, registers nothing.
  for (const std::string& ref : refs) AutomationRegistry::Get().Register(ref, obj);
  return obj;
}

GameObject* FaceButton(Engine& e, const std::string& name, GameObject* parent, Vec2 anchor,
                       Vec2 offset, Vec2 size, ButtonStyle style, std::function<void()> onClick,
                       std::initializer_list<std::string> refs) {
  return AsFaceButton(Element(e, name, parent, anchor, offset, size), style, std::move(onClick),
                      refs);
}

GameObject* AsFaceButton(GameObject* b, ButtonStyle style, std::function<void()> onClick,
                         std::initializer_list<std::string> refs) {
  b->AddComponent<Image>(SpriteFactory::ButtonBackground(style))->type = Image::Type::Sliced;
  auto* button = b->AddComponent<Button>();
  // An empty std::function throws when called, so it is never added as a listener.
  if (onClick) button->AddListener(std::move(onClick));
  return Named(b, refs);
}

Label* AddCaption(Engine& e, GameObject* button, const Caption& caption) {
  Label* l = Text(Stretched(e, "Text", button), caption.text, caption.size, caption.color, true);
  // The icon set lets the text hold inline icons. With Caption's defaults they are 46 * 1.1 = 50.6
  // high.
  l->spriteSet = SpriteFactory::IconSet();
  l->spriteScale = caption.iconScale;
  return l;
}

GameObject* TextButton(Engine& e, const std::string& name, GameObject* parent, Vec2 anchor,
                       Vec2 offset, Vec2 size, ButtonStyle style, const Caption& caption,
                       std::function<void()> onClick, std::initializer_list<std::string> refs,
                       Label** label) {
  return AsTextButton(e, Element(e, name, parent, anchor, offset, size), style, caption,
                      std::move(onClick), refs, label);
}

GameObject* AsTextButton(Engine& e, GameObject* b, ButtonStyle style, const Caption& caption,
                         std::function<void()> onClick, std::initializer_list<std::string> refs,
                         Label** label) {
  AsFaceButton(b, style, std::move(onClick), refs);
  // The caption comes after the face so that it is drawn above it.
  Label* l = AddCaption(e, b, caption);
  if (label) *label = l;
  return b;
}

Vec2 Column::Next(float height, float gapAbove) {
  // Offsets go negative down the panel. With top -40 and gap 20, heights 100 and 60 get offsets
  // -40 and -160, leaving bottom_ at -220. The first element ignores the gap.
  const float top = first_ ? next_ : bottom_ - gapAbove;
  first_ = false;
  bottom_ = top - height;
  return Vec2(0.f, top);
}

void Column::FitPanel(GameObject* panel, float padding) const {
  // bottom_ is negative, so negating it gives the depth used: -220 with padding 30 makes the panel
  // 250 high and its halo 510. A column with no elements leaves just the padding.
  const float height = -bottom_ + padding;
  if (auto* rl = panel->GetComponent<RectLayout>()) rl->sizeDelta.y = height;
  // The halo reaches past the panel by the same margin all round (see GlassFace).
  if (GameObject* halo = panel->Find("Halo"))
    if (auto* rl = halo->GetComponent<RectLayout>()) rl->sizeDelta.y = height + kGlassHaloMargin;
}

GameObject* MakeCanvas(Engine& e, const std::string& name, GameObject* parent, int sortingOrder,
                       bool tablet, float match) {
  GameObject* obj = e.CreateObject(name, parent);
  auto* canvas = obj->AddComponent<Canvas>();
  canvas->sortingOrder = sortingOrder;
  canvas->matchWidthOrHeight = match;
  if (tablet) obj->AddComponent<UiTablet>();
  return obj;
}

namespace {

// A scroll list's content: full width, hanging from the viewport's top.
GameObject* TopContent(Engine& e, GameObject* viewport, ScrollList* scroll) {
  GameObject* content = e.CreateObject("Content", viewport);
  auto* contentLayout = content->AddComponent<RectLayout>();
  // Both anchors sit on the viewport's top edge and span its width. With the pivot at the top too,
  // added height extends downward and the first row stays in place.
  contentLayout->anchorMin = Vec2(0.f, 1.f);
  contentLayout->anchorMax = Vec2(1.f, 1.f);
  contentLayout->pivot = Vec2(0.5f, 1.f);
  contentLayout->sizeDelta = Vec2(0.f, 0.f);
  // Tells the scroll list which layout to move; `scroll` must not be null, and any content it had
  // before is replaced.
  scroll->content = contentLayout;
  return content;
}

}  // namespace

RecycledList* RecycledContent(Engine& e, GameObject* viewport, ScrollList* scroll, float rowHeight,
                              float spacing, float paddingTop, float paddingBottom) {
  auto* rows = TopContent(e, viewport, scroll)->AddComponent<RecycledList>();
  rows->rowHeight = rowHeight;
  rows->spacing = spacing;
  rows->paddingTop = paddingTop;
  rows->paddingBottom = paddingBottom;
  return rows;
}

GameObject* Child(Engine& e, const std::string& name, GameObject* parent, Vec3 pos, Vec3 scale) {
  GameObject* o = e.CreateObject(name, parent);
  // Position and scale are relative to `parent`, so moving a parent such as the track container
  // carries its children along.
  o->transform.localPosition = pos;
  o->transform.localScale = scale;
  return o;
}

void Draw(GameObject* o, const MeshPtr& mesh, const MaterialPtr& mat) {
  // Child adds no renderer, so an object without this call can serve as a plain group for others.
  o->AddComponent<MeshRenderer>(mesh, mat);
}

}  // namespace scenekit
