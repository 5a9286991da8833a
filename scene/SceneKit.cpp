// SceneKit: the object makers shared by the scene builders (see SceneKit.h).
#include "scene/SceneKit.h"

#include <utility>

#include "art/NeonPalette.h"
#include "art/SpriteFactory.h"
#include "boot/UiTablet.h"
#include "platform/render/MeshRenderer.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/RectLayout.h"
#include "platform/widgets/RecycledList.h"
#include "platform/widgets/VerticalLayout.h"

using namespace vt;

namespace scenekit {

Color WithAlpha(Color c, float a) { return Color(c.r, c.g, c.b, a); }

GameObject* Element(Engine& e, const std::string& name, GameObject* parent, Vec2 anchor,
                    Vec2 offset, Vec2 size) {
  GameObject* obj = e.CreateObject(name, parent);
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
  dim->AddComponent<Image>(SpriteFactory::White(), Color(0.f, 0.f, 0.02f, alpha));
  return dim;
}

void GlassFace(Engine& e, GameObject* panel, Vec2 size) {
  Decor(Element(e, "Halo", panel, Vec2(0.5f), Vec2(0.f), size + Vec2(260.f)), SpriteFactory::Glow(),
        WithAlpha(NeonPalette::Violet, 0.35f));
  for (const char* layer : {"Back", "Face"}) {
    GameObject* glass = e.CreateObject(layer, panel);
    glass->AddComponent<RectLayout>()->Stretch();
    glass->AddComponent<Image>(SpriteFactory::Panel())->type = Image::Type::Sliced;
  }
}

Image* Decor(GameObject* obj, SpritePtr sprite, Color color) {
  auto* img = obj->AddComponent<Image>(std::move(sprite), color);
  img->raycastTarget = false;
  return img;
}

Label* Fit(Label* label, float smallest) {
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
  if (auto* b = button->GetComponent<Button>()) b->AddListener(std::move(fn));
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
  contentLayout->anchorMin = Vec2(0.f, 1.f);
  contentLayout->anchorMax = Vec2(1.f, 1.f);
  contentLayout->pivot = Vec2(0.5f, 1.f);
  contentLayout->sizeDelta = Vec2(0.f, 0.f);
  scroll->content = contentLayout;
  return content;
}

}  // namespace

GameObject* ListContent(Engine& e, GameObject* viewport, ScrollList* scroll, float spacing,
                        float paddingTop, float paddingBottom) {
  GameObject* content = TopContent(e, viewport, scroll);
  auto* stack = content->AddComponent<VerticalLayout>();
  stack->spacing = spacing;
  stack->paddingTop = paddingTop;
  stack->paddingBottom = paddingBottom;
  return content;
}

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
  o->transform.localPosition = pos;
  o->transform.localScale = scale;
  return o;
}

void Draw(GameObject* o, const MeshPtr& mesh, const MaterialPtr& mat) {
  o->AddComponent<MeshRenderer>(mesh, mat);
}

}  // namespace scenekit
