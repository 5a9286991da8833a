#include "platform/engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "platform/engine/EngineLog.h"

namespace vt {

namespace {
constexpr double kTimeEpsilon = 1e-7;
}

Engine::Engine() {
  current_ = this;
  Time::Reset();
}

Engine::~Engine() {
  // Tear the scene down with the usual callbacks so managers clear their instances.
  for (GameObject* r : Roots()) DestroyNow(r);
  for (auto& r : routines_)
    if (r->handle) r->handle.destroy();
  routines_.clear();
  // Every system hears that the engine goes while all of them still exist; then they go, last
  // in the frame first.
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].system->OnEngineTeardown();
  while (!systems_.empty()) {
    std::unique_ptr<EngineSystem> last = std::move(systems_.back().system);
    systems_.pop_back();
    last.reset();
  }
  if (current_ == this) current_ = nullptr;
}

GameObject* Engine::CreateObject(const std::string& name, GameObject* parent) {
  objects_.push_back(std::unique_ptr<GameObject>(new GameObject(this, name)));
  GameObject* o = objects_.back().get();
  if (parent) o->SetParentObject(parent);
  return o;
}

void Engine::RegisterComponent(Component* c) {
  c->order_ = nextOrder_++;
  components_.push_back(c);
  loopFlags_.push_back(static_cast<std::uint8_t>((c->started_ ? 0 : kUnstarted) |
                                                 (c->hasUpdate_ ? kHasUpdate : 0) |
                                                 (c->hasLateUpdate_ ? kHasLateUpdate : 0)));
}

std::size_t Engine::NextFlagged(std::size_t i, std::size_t end, std::uint8_t mask,
                                std::uint8_t want) const {
  // Eight entries at a time while none of them has the bit every match needs (`want` is one bit,
  // sometimes with others in `mask` that must be clear).
  constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;
  const std::uint64_t needed = kEveryByte * want;
  const std::uint8_t* f = loopFlags_.data();
  while (i < end) {
    if (end - i >= 8) {
      std::uint64_t eight;
      std::memcpy(&eight, f + i, 8);
      if ((eight & needed) == 0) {
        i += 8;
        continue;
      }
    }
    if ((f[i] & mask) == want) return i;
    ++i;
  }
  return end;
}

void Engine::Destroy(GameObject* obj) {
  if (!obj || obj->pendingDestroy_) return;
  std::vector<GameObject*> stack{obj};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->pendingDestroy_ = true;
    for (GameObject* ch : o->children_) stack.push_back(ch);
  }
  destroyQueue_.push_back(obj);
}

void Engine::DestroyImmediate(GameObject* obj) {
  if (obj) DestroyNow(obj);
}

void Engine::DestroyNow(GameObject* obj) {
  std::vector<GameObject*> all;
  Detach(obj, all);
  Release(all);
}

void Engine::Detach(GameObject* obj, std::vector<GameObject*>& all) {
  // Collect the subtree, children after their parent.
  const std::size_t first = all.size();
  all.push_back(obj);
  for (std::size_t i = first; i < all.size(); ++i)
    for (GameObject* ch : all[i]->children_) all.push_back(ch);

  for (std::size_t i = first; i < all.size(); ++i) {
    for (auto& c : all[i]->components_) {
      if (c->enableCalled_) {
        c->enableCalled_ = false;
        c->OnDisable();
      }
    }
  }
  for (std::size_t i = first; i < all.size(); ++i) {
    GameObject* o = all[i];
    for (auto& c : o->components_) {
      if (c->awoken_ && !c->destroyed_) c->OnDestroy();
      c->destroyed_ = true;
    }
    StopRoutines(o, nullptr, nullptr);
    for (auto& inv : invokes_)
      if (inv.component && inv.component->gameObject == o) inv.dead = true;
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].system->OnObjectDestroyed(o);
  }
  if (obj->parent_) {
    auto& sib = obj->parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), obj), sib.end());
    obj->parent_ = nullptr;
    obj->RefreshActiveInHierarchy();
  }
  // Routines of these objects must be gone before their components are.
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                 [&](const std::unique_ptr<RoutineState>& r) {
                                   if (!r->dead || r.get() == runningRoutine_) return false;
                                   if (r->handle) r->handle.destroy();
                                   return true;
                                 }),
                  routines_.end());
}

void Engine::Release(const std::vector<GameObject*>& all) {
  // One pass over the engine's lists for however many subtrees went at once: a frame that
  // destroys a thousand small objects (badges of a long song list) stays linear.
  std::unordered_set<GameObject*> doomed(all.begin(), all.end());
  // Both lists shrink together, keeping their order (as remove_if would).
  std::size_t kept = 0;
  for (std::size_t i = 0; i < components_.size(); ++i) {
    if (doomed.count(components_[i]->gameObject) > 0) continue;
    components_[kept] = components_[i];
    loopFlags_[kept] = loopFlags_[i];
    ++kept;
  }
  components_.resize(kept);
  loopFlags_.resize(kept);
  invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                [&](const InvokeState& i) {
                                  return i.dead && doomed.count(i.component->gameObject) > 0;
                                }),
                 invokes_.end());
  destroyQueue_.erase(std::remove_if(destroyQueue_.begin(), destroyQueue_.end(),
                                     [&](GameObject* g) { return doomed.count(g) > 0; }),
                      destroyQueue_.end());
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                [&](const std::unique_ptr<GameObject>& g) {
                                  return doomed.count(g.get()) > 0;
                                }),
                 objects_.end());
}

void Engine::FlushDestroyed() {
  while (!destroyQueue_.empty()) {
    // Everything queued so far goes in one batch, in queue order; what the callbacks destroy
    // meanwhile is queued anew and goes in the next round.
    std::vector<GameObject*> batch;
    batch.swap(destroyQueue_);
    std::vector<GameObject*> all;
    std::unordered_set<GameObject*> taken;
    for (GameObject* o : batch) {
      if (taken.count(o) > 0) continue;  // inside a subtree already taken
      std::size_t from = all.size();
      Detach(o, all);
      taken.insert(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
    }
    Release(all);
  }
}

std::vector<GameObject*> Engine::Roots() const {
  std::vector<GameObject*> r;
  for (auto& o : objects_)
    if (!o->parent_) r.push_back(o.get());
  return r;
}

GameObject* Engine::FindByPath(const std::string& path) const {
  std::string_view p(path);
  while (!p.empty() && p.front() == '/') p.remove_prefix(1);
  std::size_t slash = p.find('/');
  std::string_view head = p.substr(0, slash);
  for (auto& o : objects_) {
    if (o->parent_ || o->name != head) continue;
    if (slash == std::string_view::npos) return o.get();
    if (GameObject* f = o->Find(p.substr(slash + 1))) return f;
  }
  return nullptr;
}

void Engine::Adopt(std::unique_ptr<EngineSystem> system, Slot slot) {
  if (!system) return;
  auto at = std::find_if(systems_.begin(), systems_.end(),
                         [slot](const SystemEntry& e) { return e.slot > slot; });
  systems_.insert(at, SystemEntry{slot, nextSystemSeq_++, std::move(system)});
  ++systemsChanged_;
}

std::unique_ptr<EngineSystem> Engine::Release(EngineSystem& system) {
  auto it = std::find_if(systems_.begin(), systems_.end(),
                         [&](const SystemEntry& e) { return e.system.get() == &system; });
  if (it == systems_.end()) return nullptr;
  std::unique_ptr<EngineSystem> out = std::move(it->system);
  systems_.erase(it);
  ++systemsChanged_;
  return out;
}

void Engine::RunPhase(Phase phase) {
  for (std::size_t i = 0; i < systems_.size(); ++i) {
    if (PhaseOf(systems_[i].slot) != phase) continue;
    const Slot slot = systems_[i].slot;
    const std::uint64_t seq = systems_[i].seq;
    const std::uint64_t changed = systemsChanged_;
    systems_[i].system->Step();
    if (systemsChanged_ == changed) continue;
    // A system was added or removed during the step (a first tween makes the tween system): go
    // on after the one that just ran, wherever it stands now.
    i = 0;
    while (i < systems_.size() &&
           (systems_[i].slot < slot || (systems_[i].slot == slot && systems_[i].seq <= seq)))
      ++i;
    --i;  // the loop's ++i lands on the next one (unsigned wrap-around included)
  }
}

void Engine::RegisterScene(const std::string& name, std::function<void(Engine&)> builder) {
  scenes_[name] = std::move(builder);
}

void Engine::LoadScene(const std::string& name) {
  if (!scenes_.count(name)) {
    EngineLog("Scene '" + name + "' is not registered; LoadScene ignored");
    return;
  }
  pendingScene_ = name;
}

void Engine::Post(std::function<void()> action) {
  std::lock_guard<std::mutex> lock(postMutex_);
  posted_.push_back(std::move(action));
  hasPosted_.store(true, std::memory_order_release);
}

double Engine::secondsToNextTimer() const {
  if (hasPosted_.load(std::memory_order_acquire)) return 0.0;
  double next = std::numeric_limits<double>::infinity();
  auto scaled = [&](double at) {
    if (Time::timeScale > 0.f) next = std::min(next, (at - Time::time) / Time::timeScale);
  };
  for (const auto& r : routines_) {
    if (r->dead) continue;
    const auto& p = r->handle.promise();
    switch (p.wait) {
      case WaitKind::None:
      case WaitKind::NextFrame:
        return 0.0;
      case WaitKind::Seconds:
        scaled(r->resumeAt);
        break;
      case WaitKind::SecondsRealtime:
        next = std::min(next, r->resumeAt - Time::unscaledTime);
        break;
      case WaitKind::Until:
        break;
    }
  }
  for (const InvokeState& i : invokes_)
    if (!i.dead) scaled(i.dueAt);
  return std::max(0.0, next);
}

bool Engine::StartRoutine(Component* c, const std::string& name, Routine r) {
  if (!r.valid()) return false;
  if (!c->gameObject->activeInHierarchy()) {
    EngineLog("Routine '" + name + "' not started: object '" + c->gameObject->name +
              "' is inactive");
    return false;
  }
  routines_.push_back(std::make_unique<RoutineState>(
      RoutineState{c->gameObject, c, name, r.Release(), Time::frameCount, 0.0}));
  RoutineState* rs = routines_.back().get();
  if (!ResumeRoutine(*rs)) rs->dead = true;
  return true;
}

bool Engine::ResumeRoutine(RoutineState& rs) {
  RoutineState* prev = runningRoutine_;
  runningRoutine_ = &rs;
  rs.handle.resume();
  runningRoutine_ = prev;
  if (rs.handle.done()) return false;
  ArmWait(rs);
  return true;
}

void Engine::ArmWait(RoutineState& rs) {
  auto& p = rs.handle.promise();
  rs.frameRegistered = Time::frameCount;
  if (p.wait == WaitKind::Seconds) rs.resumeAt = Time::time + p.waitAmount;
  if (p.wait == WaitKind::SecondsRealtime) rs.resumeAt = Time::unscaledTime + p.waitAmount;
}

void Engine::StopRoutines(GameObject* owner, Component* component, const std::string* name) {
  for (auto& r : routines_) {
    if (r->dead) continue;
    if (owner && r->owner != owner) continue;
    if (component && r->component != component) continue;
    if (name && r->name != *name) continue;
    r->dead = true;
  }
}

void Engine::StepRoutines() {
  std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineState& rs = *routines_[i];
    if (rs.dead || rs.frameRegistered >= Time::frameCount) continue;
    auto& p = rs.handle.promise();
    bool ready = false;
    switch (p.wait) {
      case WaitKind::None:
      case WaitKind::NextFrame:
        ready = true;
        break;
      case WaitKind::Seconds:
        ready = Time::time + kTimeEpsilon >= rs.resumeAt;
        break;
      case WaitKind::SecondsRealtime:
        ready = Time::unscaledTime + kTimeEpsilon >= rs.resumeAt;
        break;
      case WaitKind::Until:
        ready = !p.until || p.until();
        break;
    }
    if (ready && !rs.dead && !ResumeRoutine(rs)) rs.dead = true;
  }
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                 [&](const std::unique_ptr<RoutineState>& r) {
                                   if (!r->dead || r.get() == runningRoutine_) return false;
                                   if (r->handle) r->handle.destroy();
                                   return true;
                                 }),
                  routines_.end());
}

void Engine::StepInvokes() {
  std::size_t n = invokes_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (invokes_[i].dead || Time::time + kTimeEpsilon < invokes_[i].dueAt) continue;
    invokes_[i].dead = true;
    auto fn = std::move(invokes_[i].fn);  // the vector may grow inside the call
    if (fn) fn();
  }
  invokes_.erase(
      std::remove_if(invokes_.begin(), invokes_.end(), [](const InvokeState& i) { return i.dead; }),
      invokes_.end());
}

int Engine::SubstepsFor(double unscaledDt) const {
  // Far more than a capped frame ever needs at a sensible step; a step set absurdly small cannot
  // stall the loop.
  constexpr int kMaxSubsteps = 240;
  if (!(fixedStep > 0.0) || !(unscaledDt > 0.0)) return 1;
  const double n = std::ceil(unscaledDt / fixedStep - kSubstepSlack);
  return static_cast<int>(std::clamp(n, 1.0, static_cast<double>(kMaxSubsteps)));
}

void Engine::Step(double unscaledDt) {
  double dt = std::min(unscaledDt, static_cast<double>(Time::maximumDeltaTime));
  if (!(dt > 0.0)) dt = 0.0;
  const int n = SubstepsFor(dt);
  // Split in double precision: a frame of k fixed steps gives each substep exactly the fixed
  // step's own single-precision value, as k frames of one would.
  const float sub = static_cast<float>(dt / n);
  for (int i = 0; i < n; ++i) {
    Time::substep = i;
    Time::substeps = n;
    StepOnce(sub, i + 1 == n);
  }
  Time::substep = 0;
  Time::substeps = 1;
}

void Engine::StepOnce(float udt, bool present) {
  // 1. Platform.
  RunPhase(Phase::Poll);

  // 2. Time.
  Time::unscaledDeltaTime = udt;
  Time::deltaTime = udt * Time::timeScale;
  Time::time += Time::deltaTime;
  Time::unscaledTime += udt;
  ++Time::frameCount;

  // 3. Actions posted from other threads (one posted while these run waits for the next frame).
  // They live until the end of the frame; their buffer is then kept for the next ones.
  std::vector<std::function<void()>> actions;
  if (hasPosted_.load(std::memory_order_acquire)) {
    actions.swap(running_);  // a nested Step inside an action finds no buffer to take
    {
      std::lock_guard<std::mutex> lock(postMutex_);
      actions.swap(posted_);
      hasPosted_.store(false, std::memory_order_relaxed);
    }
    for (auto& a : actions) a();
  }

  // 4. Triggers.
  RunPhase(Phase::Triggers);

  // 5. Start, then Update, in creation order. Components created during this step wait for the
  // next frame. Index loops, because callbacks may add components and DestroyImmediate may
  // remove some; a component without an Update of its own is skipped (the call would do nothing).
  std::size_t n = components_.size();
  for (std::size_t i = 0;; ++i) {
    std::size_t end = std::min(n, components_.size());
    i = NextFlagged(i, end, kUnstarted, kUnstarted);
    if (i >= end) break;
    Component* c = components_[i];
    if (Runs(c)) {
      c->started_ = true;
      loopFlags_[i] &= static_cast<std::uint8_t>(~kUnstarted);
      c->Start();
    }
  }
  for (std::size_t i = 0;; ++i) {
    std::size_t end = std::min(n, components_.size());
    i = NextFlagged(i, end, kUnstarted | kHasUpdate, kHasUpdate);
    if (i >= end) break;
    Component* c = components_[i];
    if (Runs(c)) c->Update();
  }

  // 6. Routines, then delayed calls.
  StepRoutines();
  StepInvokes();

  // 7. Tweens.
  RunPhase(Phase::Tweens);

  // 8. LateUpdate, destruction, scene switch, clocks, render.
  n = components_.size();
  for (std::size_t i = 0;; ++i) {
    std::size_t end = std::min(n, components_.size());
    i = NextFlagged(i, end, kUnstarted | kHasLateUpdate, kHasLateUpdate);
    if (i >= end) break;
    Component* c = components_[i];
    if (Runs(c)) c->LateUpdate();
  }
  FlushDestroyed();
  if (!pendingScene_.empty()) {
    std::string name;
    name.swap(pendingScene_);
    for (GameObject* r : Roots()) DestroyNow(r);
    activeScene_ = name;
    scenes_[name](*this);
  }
  RunPhase(Phase::Clock);
  if (present) RunPhase(Phase::Present);
  if (actions.capacity() > running_.capacity()) {
    actions.clear();
    running_.swap(actions);
  }
}

}  // namespace vt
