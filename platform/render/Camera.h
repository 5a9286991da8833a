// Camera: a perspective view along its object's forward (+z) with a vertical field of view.
// Screen points are pixels with the origin at the bottom-left (the pointer's convention) over
// the frame size (UiScreen); ScreenToWorldPoint and WorldToScreenPoint use exactly the
// projection the renderer draws with, and their z is the distance along the camera's forward.
// Needs: engine, UiScreen for the frame size.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace vt {

class Camera : public Component {
 public:
  float fieldOfView = 60.f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.f;
  Color backgroundColor{0.02f, 0.027f, 0.1f, 1.f};
  bool clearColor = true;  // false: draw over what earlier cameras drew
  int depth = 0;           // lower draws first

  Camera();
  ~Camera() override;

  float aspect() const;
  Mat4 projectionMatrix() const;
  // World to GL view space (looking down -z).
  Mat4 viewMatrix() const;
  Mat4 viewProjectionMatrix() const { return projectionMatrix() * viewMatrix(); }

  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  Vec3 WorldToScreenPoint(const Vec3& world) const;

  // The camera tagged "MainCamera", else the first active one (lowest depth).
  static Camera* main();
  static const std::vector<Camera*>& All();
};

}  // namespace vt
