// TweenSystem: advances every running tween of one engine in the frame's Tweens phase, by scaled
// time (or unscaled, per tween). Tweens created before the step (in Update, routines, triggers)
// take their first step in it; tweens created inside it (by callbacks) wait for the next frame.
// Tweens whose owner object is destroyed are killed without completion.
//
// One system per engine, created on first use and owned by the engine (slot Tweens); game code
// never touches it directly (Tweens:: and the DO... helpers find it through Engine::current()).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/tween/TweenCore.h"

namespace vt {

class TweenSystem : public EngineSystem {
 public:
  // The engine's tween system, created and added to the engine on first use.
  static TweenSystem& Of(Engine& engine);
  // The current engine's system; nullptr when no engine exists.
  static TweenSystem* Current();

  TweenSystem(const TweenSystem&) = delete;
  TweenSystem& operator=(const TweenSystem&) = delete;
  ~TweenSystem() override;

  void Add(std::shared_ptr<detail::TweenCore> core);

  // Top-level tweens matching `pred` that are still active.
  int KillWhere(const std::function<bool(const detail::TweenCore&)>& pred, bool complete);
  int CountWhere(const std::function<bool(const detail::TweenCore&)>& pred) const;
  std::size_t activeCount() const;
  // Seconds of real time until a running tween next changes something (0: at the next step;
  // infinity: none will), after QuietFor and the time scale.
  double secondsToNextChange() const;

  // Random numbers for shakes: separate from the game's own stream, so animations never change
  // what a seeded run draws.
  std::mt19937& random() { return random_; }

  void Step() override;
  // One step: `dt` scaled seconds, `unscaledDt` for tweens that ignore the time scale.
  void Advance(float dt, float unscaledDt);
  void OnObjectDestroyed(GameObject* obj) override;

  Engine& engine() const { return engine_; }

 private:
  explicit TweenSystem(Engine& engine) : engine_(engine) {}
  void Compact();

  Engine& engine_;
  std::vector<std::shared_ptr<detail::TweenCore>> tweens_;
  std::mt19937 random_{20240601u};
  bool stepping_ = false;
};

}  // namespace vt
