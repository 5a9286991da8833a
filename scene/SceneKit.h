// SceneKit: the small object makers every scene builder uses — a placed or stretched UI element,
// a decoration picture, a label, a button's click, a 3D child with its mesh — so the builders
// only say what goes where and how it looks. Needs the engine, the widgets and the renderer.
#pragma once

#include <functional>
#include <string>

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

// An object with a canvas drawn at `sortingOrder`, balancing width and height by `match`; with
// `tablet` it also gets UiTablet, which switches it to matching the height on a tablet-shaped
// screen (added after `match` is set, so the tablet's choice wins).
vt::GameObject* MakeCanvas(vt::Engine& e, const std::string& name, vt::GameObject* parent,
                           int sortingOrder, bool tablet, float match = 0.f);

// The content of a vertical scrolling list inside `viewport`: the width of the viewport, growing
// down from its top, its children stacked `spacing` apart; `scroll` moves it.
vt::GameObject* ListContent(vt::Engine& e, vt::GameObject* viewport, vt::ScrollList* scroll,
                            float spacing, float paddingTop, float paddingBottom);
// The same content for rows of one height made only near the view (vt::RecycledList); the owner
// gives the list its row count and the callbacks that make and fill rows.
vt::RecycledList* RecycledContent(vt::Engine& e, vt::GameObject* viewport, vt::ScrollList* scroll,
                                  float rowHeight, float spacing, float paddingTop,
                                  float paddingBottom);

// A 3D object placed and scaled under `parent`.
vt::GameObject* Child(vt::Engine& e, const std::string& name, vt::GameObject* parent,
                      vt::Vec3 pos = vt::Vec3(0.f), vt::Vec3 scale = vt::Vec3(1.f));

void Draw(vt::GameObject* o, const vt::MeshPtr& mesh, const vt::MaterialPtr& mat);

}  // namespace scenekit
