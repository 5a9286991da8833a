// GameObject: a named, tagged node of the scene tree that owns a Transform and components. It is
// active in the hierarchy only when it and all its parents are active.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vt {

class Engine;

class GameObject {
 public:
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  std::string name;
  std::string tag = "Untagged";
  Transform transform{this};

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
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
  GameObject(Engine* e, std::string n) : name(std::move(n)), engine_(e) {}
  void AttachComponent(std::unique_ptr<Component> c);
  // Propagates a change of activeInHierarchy through the subtree.
  void PropagateActivation(bool nowActive);

  Engine* engine_;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool pendingDestroy_ = false;
};

}  // namespace vt
