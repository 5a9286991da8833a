// Component: behaviour attached to a GameObject, with the lifecycle callbacks the frame loop
// calls (Awake, OnEnable, Start, Update, LateUpdate, OnDisable, OnDestroy, OnTriggerEnter), and
// the routine and delayed-call services owned by its object.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "platform/engine/Routine.h"

namespace vt {

class GameObject;
class Transform;
class Collider;
class Engine;

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  GameObject* gameObject = nullptr;
  Transform& transform() const;

  // Behaviour switch: a disabled component gets no Update and (for colliders) no contacts.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}

  // Runs the routine at once up to its first wait; it is then owned by this component's object
  // and stopped when the object is deactivated or destroyed. Returns false (and logs) when the
  // object is inactive, in which case the routine never runs.
  bool StartCoroutine(Routine routine);
  bool StartCoroutine(const std::string& name, Routine routine);
  void StopCoroutine(const std::string& name);
  void StopAllCoroutines();
  bool IsRunning(const std::string& name) const;

  // Delayed call by name, in scaled seconds; keeps running while the object is inactive, ends
  // with the component.
  void Invoke(const std::string& name, float delaySeconds, std::function<void()> fn);
  void CancelInvoke(const std::string& name);
  void CancelInvoke();
  bool IsInvoking(const std::string& name) const;

 private:
  friend class GameObject;
  friend class Engine;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableCalled_ = false;  // OnEnable ran without a matching OnDisable
  bool destroyed_ = false;
  // Whether the class has its own Update / LateUpdate; the frame loop skips the empty base ones.
  // Set by GameObject::AddComponent from the component's type; true unless proven otherwise.
  bool hasUpdate_ = true;
  bool hasLateUpdate_ = true;
  std::uint64_t order_ = 0;
};

namespace detail {
// True only when T's Update (LateUpdate) is the base one, found by name lookup from T. A private
// or protected override, an overload or anything unclear counts as an override of its own.
template <class T>
concept InheritsBaseUpdate = std::is_same_v<decltype(&T::Update), void (Component::*)()>;
template <class T>
concept InheritsBaseLateUpdate = std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
}  // namespace detail

// Managers keep a static `instance`, set when the first one is created and cleared when that one
// is destroyed, so a test can build and tear down a whole scene many times in one process.
// The instance is claimed by GameObject::AddComponent once the T is fully built, before its
// Awake: while Manager's own constructor or destructor runs the object is not a T, and may not
// be treated as one.
template <class T>
class Manager : public Component {
 public:
  static inline T* instance = nullptr;
  ~Manager() override {
    if (owner_ != this) return;
    if (instance == claimed_) instance = nullptr;
    owner_ = nullptr;
    claimed_ = nullptr;
  }
  static void ClaimInstance(T* self) {
    if (instance) return;
    instance = self;
    claimed_ = self;
    owner_ = self;
  }

 private:
  static inline T* claimed_ = nullptr;            // what ClaimInstance put into `instance`
  static inline const Manager* owner_ = nullptr;  // the same object, as its Manager part
};

}  // namespace vt
