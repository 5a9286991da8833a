// SceneKit: the small object makers every scene builder uses — a placed or stretched UI element,
// a decoration picture, a label, a button's click, a 3D child with its mesh — so the builders
// only say what goes where and how it looks. Needs the engine, the widgets and the renderer.
#pragma once

#include <functional>
#include <string>

#include "art/NeonPalette.h"
#include "art/SpriteFactory.h"
#include "platform/engine/Engine.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/RecycledList.h"
#include "platform/widgets/ScrollList.h"

namespace scenekit {

// `c` with its alpha replaced.
vt::Color WithAlpha(vt::Color c, float a);

// A UI element of a fixed `size`, anchored (and pivoted) at `anchor`, moved by `offset`.
vt::GameObject* Element(vt::Engine& e, const std::string& name, vt::GameObject* parent,
                        vt::Vec2 anchor, vt::Vec2 offset, vt::Vec2 size);

// A UI element that fills its parent.
vt::GameObject* Stretched(vt::Engine& e, const std::string& name, vt::GameObject* parent);

// A picture that takes no pointer hits.
vt::Image* Decor(vt::GameObject* obj, vt::SpritePtr sprite,
                 vt::Color color = vt::Color(1, 1, 1, 1));

vt::Label* Text(vt::GameObject* obj, const std::string& text, float size, vt::Color color,
                bool bold = true, vt::TextAlign align = vt::TextAlign::Center);

// Labels whose text comes from outside (titles, names, messages, typed paths) fit their box:
// too wide, they shrink down to this share of their size, then end in "…" (Label::minFontSize).
inline constexpr float kSmallestText = 0.6f;
vt::Label* Fit(vt::Label* label, float smallest = kSmallestText);

// A dim backdrop over all of `parent` and past its edges (so no border shows on any screen shape).
vt::GameObject* Backdrop(vt::Engine& e, vt::GameObject* parent, float alpha);

// A panel of `size` in glass: its violet halo and two layers of the glass sprite (the sprite is
// slightly see-through; two layers keep what is behind from showing through the text). Call it
// before adding anything else to the panel, so the contents are drawn above it.
void GlassFace(vt::Engine& e, vt::GameObject* panel, vt::Vec2 size);

// Adds `fn` to the button's clicks; nothing when the object has no Button.
void Bind(vt::GameObject* button, std::function<void()> fn);

// Registers `obj` for the automation driver under each of `refs` (a button is usually known
// by its field and by the operation it is bound to); returns `obj`.
vt::GameObject* Named(vt::GameObject* obj, std::initializer_list<std::string> refs);

// What a button says: text (with the game's inline icons), its size and colour, and the icons'
// height as a share of the size.
struct Caption {
  std::string text;
  float size = 46.f;
  vt::Color color = vt::NeonPalette::White;
  float iconScale = 1.1f;
};

// A button: a sliced face of `style` placed like Element, clicks going to `onClick` (when given),
// registered under `refs`. Anything added to it later is drawn above the face.
vt::GameObject* FaceButton(vt::Engine& e, const std::string& name, vt::GameObject* parent,
                           vt::Vec2 anchor, vt::Vec2 offset, vt::Vec2 size, vt::ButtonStyle style,
                           std::function<void()> onClick = {},
                           std::initializer_list<std::string> refs = {});
// A caption filling `button`, drawn above what the button holds so far.
vt::Label* AddCaption(vt::Engine& e, vt::GameObject* button, const Caption& caption);
// The same on an element placed by the caller (its own anchor and pivot); returns `element`.
vt::GameObject* AsFaceButton(vt::GameObject* element, vt::ButtonStyle style,
                             std::function<void()> onClick = {},
                             std::initializer_list<std::string> refs = {});
vt::GameObject* AsTextButton(vt::Engine& e, vt::GameObject* element, vt::ButtonStyle style,
                             const Caption& caption, std::function<void()> onClick = {},
                             std::initializer_list<std::string> refs = {},
                             vt::Label** label = nullptr);
// A face button with its caption.
vt::GameObject* TextButton(vt::Engine& e, const std::string& name, vt::GameObject* parent,
                           vt::Vec2 anchor, vt::Vec2 offset, vt::Vec2 size, vt::ButtonStyle style,
                           const Caption& caption, std::function<void()> onClick = {},
                           std::initializer_list<std::string> refs = {},
                           vt::Label** label = nullptr);

// A column of elements down a panel, each anchored at the panel's top centre: Next gives the
// offset for the next element of `height`, `gap` below the one before (the first goes at
// `top`), so a row added to a panel moves the rows under it and nothing is placed by hand.
// FitPanel then makes the panel (and its glass halo, GlassFace) as tall as the column needs.
class Column {
 public:
  Column(float top, float gap) : next_(top), gap_(gap) {}
  vt::Vec2 Next(float height) { return Next(height, gap_); }
  vt::Vec2 Next(float height, float gapAbove);
  float bottom() const { return bottom_; }  // the lowest edge so far, from the panel's top
  // Sets the height of `panel` to the column's plus `padding` below it.
  void FitPanel(vt::GameObject* panel, float padding) const;

 private:
  float next_;
  float gap_;
  float bottom_ = 0.f;
  bool first_ = true;
};

// An object with a canvas drawn at `sortingOrder`, balancing width and height by `match`; with
// `tablet` it also gets UiTablet, which switches it to matching the height on a tablet-shaped
// screen (added after `match` is set, so the tablet's choice wins).
vt::GameObject* MakeCanvas(vt::Engine& e, const std::string& name, vt::GameObject* parent,
                           int sortingOrder, bool tablet, float match = 0.f);

// The content of a vertical scrolling list inside `viewport`: the width of the viewport, growing
// down from its top, its rows of one height `spacing` apart and made only near the view
// (vt::RecycledList); `scroll` moves it. The owner gives the list its row count and the callbacks
// that make and fill rows.
vt::RecycledList* RecycledContent(vt::Engine& e, vt::GameObject* viewport, vt::ScrollList* scroll,
                                  float rowHeight, float spacing, float paddingTop,
                                  float paddingBottom);

// A 3D object placed and scaled under `parent`.
vt::GameObject* Child(vt::Engine& e, const std::string& name, vt::GameObject* parent,
                      vt::Vec3 pos = vt::Vec3(0.f), vt::Vec3 scale = vt::Vec3(1.f));

void Draw(vt::GameObject* o, const vt::MeshPtr& mesh, const vt::MaterialPtr& mat);

}  // namespace scenekit
