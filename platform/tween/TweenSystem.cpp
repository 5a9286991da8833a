#include "platform/tween/TweenSystem.h"

#include <algorithm>
#include <limits>

namespace vt {

TweenSystem& TweenSystem::Of(Engine& engine) {
  // The engine owns it and deletes it after its objects (whose OnObjectDestroyed it still sees),
  // so a test's new engine at a reused address never meets the previous engine's tweens.
  if (TweenSystem* s = engine.Find<TweenSystem>(Slot::Tweens)) return *s;
  return engine.Add(std::unique_ptr<TweenSystem>(new TweenSystem(engine)), Slot::Tweens);
}

TweenSystem* TweenSystem::Current() {
  Engine* e = Engine::current();
  return e ? &Of(*e) : nullptr;
}

TweenSystem::~TweenSystem() {
  for (auto& t : tweens_) t->Kill();
}

void TweenSystem::Add(std::shared_ptr<detail::TweenCore> core) {
  if (core) tweens_.push_back(std::move(core));
}

void TweenSystem::Step() { Advance(Time::deltaTime, Time::unscaledDeltaTime); }

void TweenSystem::Advance(float dt, float unscaledDt) {
  stepping_ = true;
  // Only the tweens that existed when the step began: those created by callbacks start next frame.
  // Raw pointers are safe here: nothing is erased before Compact().
  std::size_t n = tweens_.size();
  bool ended = false;
  for (std::size_t i = 0; i < n; ++i) {
    detail::TweenCore* t = tweens_[i].get();
    if (t->dead || t->parent) {
      ended = true;
      continue;
    }
    if (!t->playing) continue;
    t->Advance(t->unscaled ? unscaledDt : dt);
    ended = ended || t->dead;
  }
  stepping_ = false;
  if (ended) Compact();
}

void TweenSystem::Compact() {
  tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(),
                               [](const std::shared_ptr<detail::TweenCore>& t) {
                                 return t->dead || t->parent;
                               }),
                tweens_.end());
}

void TweenSystem::OnObjectDestroyed(GameObject* obj) {
  for (std::size_t i = 0; i < tweens_.size(); ++i) {
    detail::TweenCore* t = tweens_[i].get();
    if (t->dead || t->parent) continue;
    if (t->owner == obj)
      t->Kill();
    else
      t->SilenceOwned(obj);
  }
}

int TweenSystem::KillWhere(const std::function<bool(const detail::TweenCore&)>& pred,
                           bool complete) {
  // Collect first: completion callbacks may create or kill other tweens.
  std::vector<std::shared_ptr<detail::TweenCore>> hit;
  for (auto& t : tweens_)
    if (!t->dead && !t->parent && pred(*t)) hit.push_back(t);
  for (auto& t : hit) {
    if (complete) t->Complete();
    t->Kill();
  }
  if (!stepping_) Compact();
  return static_cast<int>(hit.size());
}

int TweenSystem::CountWhere(const std::function<bool(const detail::TweenCore&)>& pred) const {
  int n = 0;
  for (auto& t : tweens_)
    if (!t->dead && !t->parent && pred(*t)) ++n;
  return n;
}

double TweenSystem::secondsToNextChange() const {
  double next = std::numeric_limits<double>::infinity();
  for (auto& t : tweens_) {
    if (t->dead || t->parent) continue;
    double quiet = t->QuietFor();
    if (quiet <= 0.0) return 0.0;
    float scale = t->unscaled ? 1.f : Time::timeScale;
    if (scale > 0.f) next = std::min(next, quiet / scale);
  }
  return next;
}

std::size_t TweenSystem::activeCount() const {
  std::size_t n = 0;
  for (auto& t : tweens_)
    if (!t->dead && !t->parent) ++n;
  return n;
}

}  // namespace vt
