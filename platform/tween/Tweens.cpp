/*
 * Builds tweens and hands them to a TweenSystem, which shares ownership with the returned handle
 * and steps them later. Creation follows the owner's engine when there is one, while the kills and
 * queries look only at the current engine. Those pass a predicate to the system, which skips ended
 * and nested tweens.
 */
#include "platform/tween/Tweens.h"

#include "platform/engine/EngineLog.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/SequenceCore.h"

namespace vt::Tweens {

Tween Register(std::shared_ptr<detail::TweenCore> core) {
  if (!core) return Tween();
  TweenSystem* sys = nullptr;
  // The owner's engine wins over the current one, so its OnObjectDestroyed reaches this tween.
  if (core->owner)
    sys = &TweenSystem::Of(core->owner->engine());
  else
    sys = TweenSystem::Current();
  if (!sys) {
    EngineLog("Tween created without an engine; it will never run");
  } else {
    sys->Add(core);
  }
  return Tween(std::move(core));
}

Tween Count(int from, int to, float duration, std::function<void(int)> onValue, const void* target,
            GameObject* owner) {
  // `from` is captured by value because the getter runs at the first step, after this call has
  // returned.
  return To<int>([from] { return from; }, std::move(onValue), to, duration, target, owner);
}

Tween DelayedCall(float delay, std::function<void()> fn, GameObject* owner) {
  auto core = std::make_shared<detail::CallbackCore>();
  core->delay = delay > 0.f ? delay : 0.f;
  core->owner = owner;
  // Being a completion callback, `fn` is dropped by a plain Kill but runs when killed with
  // `complete`.
  core->Callbacks().onComplete = std::move(fn);
  return Register(std::move(core));
}

int Kill(const void* target, bool complete) {
  TweenSystem* sys = TweenSystem::Current();
  // Tweens without a target store null, so a null argument would otherwise match them all.
  if (!sys || !target) return 0;
  return sys->KillWhere([target](const detail::TweenCore& t) { return t.target == target; },
                        complete);
}

int Kill(GameObject* obj, bool complete) {
  TweenSystem* sys = TweenSystem::Current();
  if (!sys || !obj) return 0;
  return sys->KillWhere(
      [obj](const detail::TweenCore& t) { return t.owner == obj || t.target == obj; }, complete);
}

void KillAll(bool complete) {
  // Matches are collected first, so tweens started by completion callbacks survive.
  if (TweenSystem* sys = TweenSystem::Current())
    sys->KillWhere([](const detail::TweenCore&) { return true; }, complete);
}

bool IsTweening(const void* target) {
  TweenSystem* sys = TweenSystem::Current();
  if (!sys || !target) return false;
  // Paused tweens do not count; delayed ones do.
  return sys->CountWhere(
             [target](const detail::TweenCore& t) { return t.target == target && t.playing; }) > 0;
}

int ActiveCount() {
  TweenSystem* sys = TweenSystem::Current();
  return sys ? static_cast<int>(sys->activeCount()) : 0;
}

int PlayingCount() {
  TweenSystem* sys = TweenSystem::Current();
  return sys ? sys->CountWhere([](const detail::TweenCore& t) { return t.playing; }) : 0;
}

}  // namespace vt::Tweens
