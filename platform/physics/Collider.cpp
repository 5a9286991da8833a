/*
 * Ties a collider to its engine's physics system: the first enable looks the system up, later ones
 * reuse it, and destruction makes it forget the pointer.
 */
#include "platform/physics/Collider.h"

#include "platform/engine/GameObject.h"
#include "platform/physics/PhysicsSystem.h"

namespace vt {

Collider::~Collider() {
  // Null if never enabled, or if the system went first.
  if (home_) home_->Forget(this);
}

const std::string& Collider::tag() const {
  static const std::string none;
  return gameObject ? gameObject->tag : none;
}

bool Collider::CompareTag(std::string_view t) const { return gameObject && gameObject->tag == t; }

// Collider::bounds() lives in PhysicsSystem.cpp, beside the shape code it shares.

void Collider::OnEnable() {
  if (!home_) home_ = &PhysicsSystem::Of(gameObject->engine());
  home_->Enter(this);
}

void Collider::OnDisable() {
  if (home_) home_->Leave(this);
}

}  // namespace vt
