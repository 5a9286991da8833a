/*
 * Keeps the scene tree's activation state in step with its callbacks. A change of the active flag
 * or the parent first refreshes the cached flags below, then, if this object's effective state
 * flipped, sends the enable or disable callbacks down the subtree. A component attached to an
 * active object gets them at once; on an inactive one they wait for activation.
 */
#include "platform/engine/GameObject.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace vt {

GameObject::~GameObject() = default;

void GameObject::RefreshActiveInHierarchy() {
  bool now = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
  if (now == activeInHierarchy_) return;  // the subtree below is unchanged too
  activeInHierarchy_ = now;
  for (GameObject* ch : children_) ch->RefreshActiveInHierarchy();
}

void GameObject::SetActive(bool on) {
  if (activeSelf_ == on) return;
  bool was = activeInHierarchy();
  activeSelf_ = on;
  RefreshActiveInHierarchy();
  bool now = activeInHierarchy();
  if (was != now) PropagateActivation(now);
}

void GameObject::PropagateActivation(bool nowActive) {
  // Index loops: callbacks may add components or children.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (nowActive) {
      // Awake runs once per component, at its first activation, even if the component is disabled.
      if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
      }
      // Awake may have deactivated this object, so the state is read again; enableCalled_ keeps
      // OnEnable and OnDisable in pairs.
      if (c->enabled_ && !c->enableCalled_ && activeInHierarchy()) {
        c->enableCalled_ = true;
        c->OnEnable();
      }
    } else if (c->enableCalled_) {
      c->enableCalled_ = false;
      c->OnDisable();
    }
  }
  if (!nowActive) engine_->StopRoutines(this, nullptr, nullptr);
  for (std::size_t i = 0; i < children_.size(); ++i) {
    GameObject* ch = children_[i];
    // Skips children that are switched off themselves, and those a callback has meanwhile moved to
    // the other state.
    if (ch->activeSelf_ && ch->activeInHierarchy() == nowActive) ch->PropagateActivation(nowActive);
  }
}

void GameObject::SetParentObject(GameObject* p) {
  if (p == parent_ || p == this) return;
  bool was = activeInHierarchy();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = p;
  if (p) p->children_.push_back(this);
  RefreshActiveInHierarchy();
  bool now = activeInHierarchy();
  if (was != now) PropagateActivation(now);
}

void GameObject::AttachComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->gameObject = this;
  components_.push_back(std::move(c));
  // Registered before Awake, so the engine already knows the component when its first callback
  // runs.
  engine_->RegisterComponent(raw);
  if (activeInHierarchy()) {
    raw->awoken_ = true;
    raw->Awake();
    if (raw->enabled_ && !raw->enableCalled_ && activeInHierarchy()) {
      raw->enableCalled_ = true;
      raw->OnEnable();
    }
  }
}

GameObject* GameObject::Find(std::string_view path) const {
  const GameObject* cur = this;
  while (!path.empty() && cur) {
    std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (GameObject* ch : cur->children_)
      if (ch->name == part) {
        next = ch;
        break;
      }
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  // A missing part leaves cur null; an empty path leaves it at this object, which also counts as
  // not found.
  return const_cast<GameObject*>(cur == this ? nullptr : cur);
}

std::string GameObject::Path() const {
  if (!parent_) return name;
  return parent_->Path() + "/" + name;
}

}  // namespace vt
