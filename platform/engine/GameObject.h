// GameObject: a named, tagged node of the scene tree that owns a Transform and components. It is
// active in the hierarchy only when it and all its parents are active.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"

namespace vt {

class Engine;

class GameObject {
  // What the frame reads for every object (the parent link, the activation flags, the transform)
  // is declared first, so that it shares a cache line or two.
  Engine* engine_;
  GameObject* parent_ = nullptr;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;  // activeSelf_ of this object and of every parent
  bool pendingDestroy_ = false;

 public:
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  Transform transform{this};
  std::string name;
  std::string tag = "Untagged";

  bool activeSelf() const { return activeSelf_; }
  // Kept up to date on every SetActive and re-parent, so the per-frame loops need not walk the
  // parent chain for every component.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool on);
  bool CompareTag(std::string_view t) const { return tag == t; }

  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  // Plain re-parent without keeping the world placement; Transform::SetParent is the usual door.
  void SetParentObject(GameObject* p);

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Component* base = raw;
    base->hasUpdate_ = !detail::InheritsBaseUpdate<T>;
    base->hasLateUpdate_ = !detail::InheritsBaseLateUpdate<T>;
    if constexpr (requires { T::ClaimInstance(raw); }) T::ClaimInstance(raw);
    AttachComponent(std::move(c));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (GameObject* ch : children_)
      if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (GameObject* ch : children_) ch->GetComponentsInChildren<T>(out, includeInactive);
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Child by "a/b/c" path relative to this object (inactive children included).
  GameObject* Find(std::string_view path) const;
  // "root/child/..." from the scene root.
  std::string Path() const;

  bool isDestroyed() const { return pendingDestroy_; }
  Engine& engine() const { return *engine_; }

 private:
  friend class Engine;
  GameObject(Engine* e, std::string n) : engine_(e), name(std::move(n)) {}
  void AttachComponent(std::unique_ptr<Component> c);
  // Propagates a change of activeInHierarchy through the subtree.
  void PropagateActivation(bool nowActive);
  // Recomputes the cached activeInHierarchy of this object and, where it changed, of its subtree.
  // Runs before any callback so that callbacks always see the new state everywhere.
  void RefreshActiveInHierarchy();

  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace vt
