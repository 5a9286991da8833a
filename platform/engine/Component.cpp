/*
 * Runs a component's enable and disable callbacks and forwards its coroutines and delayed calls to
 * the engine. The engine's lists are shared between components, so the searches here match on the
 * component pointer, and on the name where one is given. Those methods use gameObject unchecked
 * and need the component to be attached.
 */
#include "platform/engine/Component.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace vt {

Transform& Component::transform() const { return gameObject->transform; }

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && gameObject && gameObject->activeInHierarchy();
}

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // Under an inactive object only the flag changes and no callback runs here.
  if (!gameObject || !gameObject->activeInHierarchy()) return;
  if (on && !enableCalled_) {
    if (!awoken_) {
      // Set before the call, so a SetEnabled from inside Awake can't run Awake a second time.
      awoken_ = true;
      Awake();
    }
    enableCalled_ = true;
    OnEnable();
  } else if (!on && enableCalled_) {
    enableCalled_ = false;
    OnDisable();
  }
}

bool Component::StartCoroutine(Routine routine) {
  return gameObject->engine().StartRoutine(this, std::string(), std::move(routine));
}

bool Component::StartCoroutine(const std::string& name, Routine routine) {
  return gameObject->engine().StartRoutine(this, name, std::move(routine));
}

void Component::StopCoroutine(const std::string& name) {
  gameObject->engine().StopRoutines(nullptr, this, &name);
}

void Component::StopAllCoroutines() { gameObject->engine().StopRoutines(nullptr, this, nullptr); }

bool Component::IsRunning(const std::string& name) const {
  // Stopped routines can still be in the list, marked dead, and must not count as running.
  for (auto& r : gameObject->engine().routines_)
    if (!r->dead && r->component == this && r->name == name) return true;
  return false;
}

void Component::Invoke(const std::string& name, float delaySeconds, std::function<void()> fn) {
  // Stores an absolute due time: at time 10 a delay of 0.5 gives 10.5. Entries under the same name
  // are added, not replaced.
  gameObject->engine().invokes_.push_back(
      {this, name, Time::time + static_cast<double>(delaySeconds), std::move(fn)});
}

void Component::CancelInvoke(const std::string& name) {
  // Marks entries without erasing them, so cancelling doesn't shift the list under a loop that is
  // walking it.
  for (auto& i : gameObject->engine().invokes_)
    if (i.component == this && i.name == name) i.dead = true;
}

void Component::CancelInvoke() {
  for (auto& i : gameObject->engine().invokes_)
    if (i.component == this) i.dead = true;
}

bool Component::IsInvoking(const std::string& name) const {
  for (auto& i : gameObject->engine().invokes_)
    if (!i.dead && i.component == this && i.name == name) return true;
  return false;
}

}  // namespace vt
