// Material: how a mesh looks; shared between objects (std::shared_ptr) so that changing one
// material's colour or alpha at run time (light shows, hit flashes) changes every object using it.
// Opaque when alpha is 1, blended when below; additive materials add their light instead
// (alpha scales how much), which is how glows and light strips are drawn. The emission colour
// glows regardless of lighting; `glow` adds a soft halo around each object, as a multiple of
// its size; lines draw a neon grid in texture space (around and along a tube, for instance).
// Plain data. Needs: engine math.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/Math.h"

namespace vt {

class Material {
 public:
  std::string name;
  Color color{1.f, 1.f, 1.f, 1.f};     // base colour; alpha 0..1
  Color emission{0.f, 0.f, 0.f, 1.f};  // rgb added unlit
  float rim = 0.25f;                   // edge light towards the viewer's silhouette, 0..1
  bool additive = false;
  bool lit = true;  // false: colour + emission only
  bool fog = true;
  int renderQueue = 0;  // opaque objects draw in ascending queue order; large
                        // backdrops (the tube) go late so nearer objects hide them
  float glow = 0.f;     // halo diameter as a multiple of the object's size; 0: none
  Color glowColor{1.f, 1.f, 1.f, 1.f};
  int linesAround = 0;      // lines across u (e.g. lanes along a tube)
  int linesAlong = 0;       // lines across v (rings)
  float lineWidth = 0.03f;  // fraction of one cell
  Color lineColor{1.f, 1.f, 1.f, 1.f};

  Material() = default;
  Material(std::string n, Color c) : name(std::move(n)), color(c) {}
  static std::shared_ptr<Material> Create(const std::string& name, Color color) {
    return std::make_shared<Material>(name, color);
  }

  float alpha() const { return color.a; }
  void SetAlpha(float a) { color.a = a; }
  void SetColor(const Color& c) { color = c; }
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace vt
