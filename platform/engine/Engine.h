// Engine: owns the scene objects and the systems that hook into the frame, and runs one frame in
// a fixed order: its own work (time, posted actions, Start/Update, routines and delayed calls,
// LateUpdate, destruction, the scene switch) between the systems' phases. FramePhases.h lists
// the whole order and every system's place in it.
// The loop is the same windowed and headless; only the frame clock (FrameClock.h) and the
// backends differ. Exactly one Engine is current at a time (Engine::current()); tests make and
// drop them freely.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/FramePhases.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Time.h"

namespace vt {

// A service that hooks into the frame (window, input, interface, network, physics, tweens, clocks,
// renderer). The engine owns it and runs it once a frame at the slot it was added under.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  // Its turn in the frame (Time holds this frame's step).
  virtual void Step() = 0;
  // Called once for every object right before it is deleted.
  virtual void OnObjectDestroyed(GameObject* /*obj*/) {}
  // The engine is going: its objects are gone, every system is still there. Systems are deleted
  // right after, in reverse running order (the renderer before the window it draws into).
  virtual void OnEngineTeardown() {}
};

// A template is a builder: it makes a fresh object tree under `parent` and returns its root.
using Template = std::function<GameObject*(GameObject* parent)>;

class Engine {
  struct SystemEntry {
    Slot slot;
    std::uint64_t seq;  // adding order, which orders systems of one slot
    std::unique_ptr<EngineSystem> system;
  };

 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine* current() { return current_; }

  GameObject* CreateObject(const std::string& name, GameObject* parent = nullptr);
  GameObject* Instantiate(const Template& t, GameObject* parent = nullptr) { return t(parent); }
  // Deferred to the end of the frame; the subtree goes with it.
  void Destroy(GameObject* obj);
  void DestroyImmediate(GameObject* obj);

  // One frame; `unscaledDt` in seconds (capped at Time::maximumDeltaTime).
  void Step(double unscaledDt);
  static constexpr double kHeadlessStep = 1.0 / 60.0;

  // The longest step the game is simulated in, in seconds; 0 (the default) runs every frame as
  // one step of its own length. A longer frame runs as n equal substeps, each a whole pass of the
  // frame but the drawing (input, triggers, updates, routines, tweens, clocks), so the swept
  // contacts, the steering and the timed work see the same steps whatever the frame rate: a
  // frame of k fixed steps is exactly k frames of one. Frames up to a quarter step longer run
  // whole, so a real clock's jitter around the step does not double the work.
  double fixedStep = 0.0;
  static constexpr double kSubstepSlack = 0.25;  // in fixed steps
  // The number of substeps a frame of `unscaledDt` seconds (already capped) runs as.
  int SubstepsFor(double unscaledDt) const;

  std::vector<GameObject*> Roots() const;
  // "/"-separated path from a root object ("Canvas/Menu/Title"); inactive objects included.
  GameObject* FindByPath(const std::string& path) const;
  std::size_t objectCount() const { return objects_.size(); }

  // Takes the system over and runs it at `slot` from the next phase of that slot on.
  template <class T>
  T& Add(std::unique_ptr<T> system, Slot slot) {
    T& added = *system;
    Adopt(std::unique_ptr<EngineSystem>(std::move(system)), slot);
    return added;
  }
  // Hands a system back (it no longer runs); nullptr if the engine does not own it.
  template <class T>
  std::unique_ptr<T> Remove(T& system) {
    return std::unique_ptr<T>(static_cast<T*>(Release(system).release()));
  }
  // The first system of type T added under `slot`; nullptr when there is none.
  template <class T>
  T* Find(Slot slot) const {
    for (const SystemEntry& e : systems_)
      if (e.slot == slot)
        if (T* t = dynamic_cast<T*>(e.system.get())) return t;
    return nullptr;
  }

  // Scenes are builders registered by name; LoadScene swaps scenes at the end of the frame.
  void RegisterScene(const std::string& name, std::function<void(Engine&)> builder);
  void LoadScene(const std::string& name);
  const std::string& activeScene() const { return activeScene_; }

  // Thread-safe: runs `action` on the main thread in step 3 of the next frame, in posting order.
  void Post(std::function<void()> action);

  // Real seconds until the next frame has timed work to do: 0 when a routine waits for the next
  // frame or an action is posted, else the nearest timed routine or delayed call (infinity when
  // there is none). Routines waiting on a condition are not counted: they are polled whenever
  // frames run. A window with an unchanged screen sleeps this long (or until input arrives).
  double secondsToNextTimer() const;

  // Components in creation order (destroyed ones removed at the end of the frame).
  const std::vector<Component*>& allComponents() const { return components_; }

  // Called by quit requests from game code or the driver; the app loop reads it.
  bool quitRequested = false;

 private:
  friend class Component;
  friend class GameObject;

  struct RoutineState {
    GameObject* owner;
    Component* component;
    std::string name;
    Routine::Handle handle;
    std::int64_t frameRegistered;
    double resumeAt;  // for timed waits
    bool dead = false;
  };
  struct InvokeState {
    Component* component;
    std::string name;
    double dueAt;
    std::function<void()> fn;
    bool dead = false;
  };

  void Adopt(std::unique_ptr<EngineSystem> system, Slot slot);
  std::unique_ptr<EngineSystem> Release(EngineSystem& system);
  // Runs every system of the phase; systems added or removed meanwhile are handled in order.
  void RunPhase(Phase phase);

  void RegisterComponent(Component* c);
  // Component::isActiveAndEnabled, inlined for the per-frame loops.
  static bool Runs(const Component* c) {
    return c->enabled_ && !c->destroyed_ && c->gameObject && c->gameObject->activeInHierarchy();
  }
  bool StartRoutine(Component* c, const std::string& name, Routine r);
  // Runs one step of the routine; returns false when it has finished.
  bool ResumeRoutine(RoutineState& rs);
  void ArmWait(RoutineState& rs);
  void StopRoutines(GameObject* owner, Component* component, const std::string* name);
  // One pass of the frame, of `unscaledDt` seconds; the picture is drawn only when `present`.
  void StepOnce(float unscaledDt, bool present);
  void StepRoutines();
  void StepInvokes();
  void FlushDestroyed();
  void DestroyNow(GameObject* obj);
  // DestroyNow in two halves: Detach runs the subtree's callbacks and unlinks it (appending
  // its objects to `all`); Release then drops the objects of any number of detached subtrees.
  void Detach(GameObject* obj, std::vector<GameObject*>& all);
  void Release(const std::vector<GameObject*>& all);

  static inline Engine* current_ = nullptr;

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> components_;
  // One entry per element of components_, same index: what the frame loops need to know without
  // touching the component (most have no Update or LateUpdate of their own).
  enum : std::uint8_t { kUnstarted = 1, kHasUpdate = 2, kHasLateUpdate = 4 };
  std::vector<std::uint8_t> loopFlags_;
  // The first index in [i, end) whose loopFlags_ & mask == want; `end` if there is none.
  std::size_t NextFlagged(std::size_t i, std::size_t end, std::uint8_t mask,
                          std::uint8_t want) const;
  std::uint64_t nextOrder_ = 0;
  std::vector<std::unique_ptr<RoutineState>> routines_;
  RoutineState* runningRoutine_ = nullptr;
  std::vector<InvokeState> invokes_;
  std::vector<GameObject*> destroyQueue_;
  std::vector<SystemEntry> systems_;  // by slot, then adding order
  std::uint64_t nextSystemSeq_ = 0;
  std::uint64_t systemsChanged_ = 0;
  std::map<std::string, std::function<void(Engine&)>> scenes_;
  std::string pendingScene_;
  std::string activeScene_;
  std::mutex postMutex_;
  std::vector<std::function<void()>> posted_;
  std::atomic<bool> hasPosted_{false};          // lets a frame with nothing posted skip the lock
  std::vector<std::function<void()>> running_;  // this frame's posted actions (capacity reused)
  bool componentsDirty_ = false;
};

// Shorthands for game code, acting on the current engine.
inline GameObject* Instantiate(const Template& t, GameObject* parent = nullptr) {
  return Engine::current()->Instantiate(t, parent);
}
inline void Destroy(GameObject* obj) { Engine::current()->Destroy(obj); }

}  // namespace vt
