// RenderSettings: scene-wide look: one directional light, ambient light, depth fog (so the tube
// fades into the distance) and the bloom that makes emissive colours glow. Plain static values,
// set by the scene builder. Needs: engine math.
#pragma once

#include "platform/engine/Math.h"

namespace vt {

struct RenderSettings {
  static inline Vec3 lightDirection{-0.3f, -1.f, 0.4f};  // direction the light travels
  static inline Color lightColor{0.9f, 0.9f, 1.f, 1.f};
  static inline Color ambientColor{0.22f, 0.2f, 0.35f, 1.f};
  static inline bool fog = true;
  static inline Color fogColor{0.02f, 0.027f, 0.1f, 1.f};
  static inline float fogStart = 20.f;  // world units from the camera
  static inline float fogEnd = 120.f;
  static inline bool bloom = true;
  static inline float bloomThreshold = 0.55f;  // brightness where glow starts, 0..1
  static inline float bloomIntensity = 0.7f;

  static void Reset() {
    lightDirection = Vec3(-0.3f, -1.f, 0.4f);
    lightColor = Color(0.9f, 0.9f, 1.f, 1.f);
    ambientColor = Color(0.22f, 0.2f, 0.35f, 1.f);
    fog = true;
    fogColor = Color(0.02f, 0.027f, 0.1f, 1.f);
    fogStart = 20.f;
    fogEnd = 120.f;
    bloom = true;
    bloomThreshold = 0.55f;
    bloomIntensity = 0.7f;
  }
};

}  // namespace vt
