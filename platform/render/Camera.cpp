/*
 * Builds a perspective camera's matrices and converts between screen pixels and world points. Each
 * Camera keeps itself in one shared list for its lifetime, and main() searches that list. The
 * projection and both point conversions clamp the field of view alike and share aspect(), so they
 * must change together.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/widgets/UiScreen.h"

namespace vt {

namespace {
std::vector<Camera*>& Registry() {
  static std::vector<Camera*> r;
  return r;
}
}  // namespace

Camera::Camera() { Registry().push_back(this); }

Camera::~Camera() {
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

const std::vector<Camera*>& Camera::All() { return Registry(); }

Camera* Camera::main() {
  Camera* best = nullptr;
  for (Camera* c : Registry()) {
    if (!c->gameObject || !c->isActiveAndEnabled()) continue;
    if (c->gameObject->CompareTag("MainCamera")) return c;
    // Reached only by untagged cameras; on equal depth the strict comparison keeps the one
    // registered first.
    if (!best || c->depth < best->depth) best = c;
  }
  return best;
}

float Camera::aspect() const {
  return static_cast<float>(UiScreen::width()) /
         static_cast<float>(std::max(1, UiScreen::height()));
}

Mat4 Camera::projectionMatrix() const {
  float fov = Mathf::Clamp(fieldOfView, 1.f, 179.f) * Mathf::Deg2Rad;
  return glm::perspective(fov, aspect(), nearClipPlane, farClipPlane);
}

Mat4 Camera::viewMatrix() const {
  const Transform& t = transform();
  // The object's scale is left out, so scaling it does not distort the view.
  Mat4 world = glm::translate(Mat4(1.f), t.position()) * glm::mat4_cast(t.rotation());
  // The scene's forward is +z; GL's view looks down -z.
  return glm::scale(Mat4(1.f), Vec3(1.f, 1.f, -1.f)) * glm::inverse(world);
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& s) const {
  float w = static_cast<float>(UiScreen::width()), h = static_cast<float>(UiScreen::height());
  float tanHalf = std::tan(Mathf::Clamp(fieldOfView, 1.f, 179.f) * Mathf::Deg2Rad * 0.5f);
  float nx = s.x / w * 2.f - 1.f, ny = s.y / h * 2.f - 1.f;
  // At a 90 degree field of view tanHalf is 1, so with s.z = 10 the top edge lies 10 units above
  // the axis.
  Vec3 local(nx * s.z * tanHalf * aspect(), ny * s.z * tanHalf, s.z);
  return transform().position() + transform().rotation() * local;
}

Vec3 Camera::WorldToScreenPoint(const Vec3& p) const {
  float w = static_cast<float>(UiScreen::width()), h = static_cast<float>(UiScreen::height());
  float tanHalf = std::tan(Mathf::Clamp(fieldOfView, 1.f, 179.f) * Mathf::Deg2Rad * 0.5f);
  Vec3 local = glm::inverse(transform().rotation()) * (p - transform().position());
  // A point in the camera's own plane has no projection, so the screen centre stands in for a
  // division by almost zero.
  if (std::abs(local.z) < 1e-6f) return Vec3(w * 0.5f, h * 0.5f, local.z);
  float nx = local.x / (local.z * tanHalf * aspect()), ny = local.y / (local.z * tanHalf);
  return Vec3((nx + 1.f) * 0.5f * w, (ny + 1.f) * 0.5f * h, local.z);
}

}  // namespace vt
