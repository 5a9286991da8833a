// ParticleSystem: soft glowing sprites emitted from the object: a steady rate and/or a burst at
// Play, each with a lifetime, a speed inside a cone around `direction`, a size that shrinks or
// grows over its life and a colour taken from one row of the colour sheet (a gradient over the
// particle's life); the row can be changed at run time, so one system serves several colour
// variants. Play starts emission (again), Stop ends emission and lets live particles finish,
// Clear removes the live ones; isPlaying is true while emitting. Simulation runs in Update with
// scaled time, so it works headless too; the renderer draws the particles additively.
// Everything that shapes an effect is one aggregate, ParticleSettings, so an effect is written
// as one literal (designated initializers, in declaration order) and given to Apply.
// Needs: engine.
#pragma once

#include <random>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace vt {

struct ParticleSettings {
  float emissionRate = 20.f;  // particles per second while playing
  int burstCount = 0;         // emitted at once by Play
  bool looping = true;
  float duration = 1.f;           // seconds of emission when not looping
  bool playOnAwake = true;        // starts playing before its first Update
  float startLifetime = 1.f;      // seconds
  float lifetimeJitter = 0.3f;    // 0..1, random shortening
  float startSpeed = 3.f;         // units per second
  float speedJitter = 0.3f;       // 0..1
  float startSize = 0.3f;         // world units
  float endSizeFactor = 0.f;      // size at the end of life as a multiple of startSize
  Vec3 direction{0.f, 1.f, 0.f};  // in the object's space
  float spreadAngle = 25.f;       // cone half-angle, degrees
  float shapeRadius = 0.f;        // emit from inside a sphere of this radius
  Vec3 boxExtents{0.f};           // or inside a box of these half-sizes (added to the sphere)
  Vec3 gravity{0.f};              // units per second squared, world space
  float drag = 0.f;               // fraction of speed lost per second
  bool worldSpace = true;         // false: particles follow the object
  int maxParticles = 400;
  float intensity = 1.f;  // brightness multiplier

  // Colour sheet: rows of gradients over life (evenly spaced keys; alpha fades too).
  std::vector<std::vector<Color>> colorRows{{Color(1, 1, 1, 1), Color(1, 1, 1, 0)}};
};

class ParticleSystem : public Component, public ParticleSettings {
 public:
  struct Particle {
    Vec3 position;  // world units (local to the object when !worldSpace)
    Vec3 velocity;
    float age = 0.f, lifetime = 1.f, size = 1.f;
  };

  int colorRow = 0;  // the colour sheet's row in use

  // Takes every setting at once; live particles and the colour row stay as they are.
  void Apply(const ParticleSettings& settings) { static_cast<ParticleSettings&>(*this) = settings; }

  ParticleSystem();
  ~ParticleSystem() override;

  void Play();
  void Stop();
  void Clear();
  bool isPlaying() const { return playing_; }
  void Emit(int count);
  void SetColorRow(int row);
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  Color ColorAt(const Particle& p) const;
  // Advances by dt seconds (called by Update with scaled time; tests may call it directly).
  void Simulate(float dt);
  void Seed(unsigned seed) { rng_.seed(seed); }

  void Start() override;
  void Update() override;

  static const std::vector<ParticleSystem*>& All();

 private:
  float Rand01();
  std::vector<Particle> particles_;
  bool playing_ = false;
  bool awakePlayed_ = false;
  float emitCarry_ = 0.f;
  float playTime_ = 0.f;
  std::minstd_rand rng_{12345u};
};

}  // namespace vt
