/*
 * Emits and ages particles on the CPU and keeps a process-wide list of the living systems for the
 * renderer to walk. Update feeds scaled time to Simulate, which ages and moves the live particles,
 * then turns elapsed time into a whole number of new ones for Emit. Play resets the emission clock
 * and may add a burst, while ColorAt is asked for a particle's colour at draw time.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace vt {

namespace {
std::vector<ParticleSystem*>& Registry() {
  static std::vector<ParticleSystem*> r;
  return r;
}
}  // namespace

ParticleSystem::ParticleSystem() { Registry().push_back(this); }

ParticleSystem::~ParticleSystem() {
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

const std::vector<ParticleSystem*>& ParticleSystem::All() { return Registry(); }

float ParticleSystem::Rand01() { return std::uniform_real_distribution<float>(0.f, 1.f)(rng_); }

void ParticleSystem::Start() {
  // The flag lets the automatic start happen once, even if Start runs again.
  if (playOnAwake && !awakePlayed_) {
    awakePlayed_ = true;
    Play();
  }
}

void ParticleSystem::Play() {
  playing_ = true;
  // A second Play restarts the clock and repeats the burst, but live particles stay.
  playTime_ = 0.f;
  emitCarry_ = 0.f;
  if (burstCount > 0) Emit(burstCount);
}

void ParticleSystem::Stop() { playing_ = false; }

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::SetColorRow(int row) {
  if (colorRows.empty()) return;
  colorRow = std::clamp(row, 0, static_cast<int>(colorRows.size()) - 1);
}

void ParticleSystem::Emit(int count) {
  if (!gameObject) return;
  Mat4 m = transform().localToWorldMatrix();
  Quat rot = transform().rotation();
  Vec3 dir = glm::length(direction) > 1e-5f ? glm::normalize(direction) : Vec3(0, 1, 0);
  // A frame around the emission direction for the cone.
  Vec3 up = std::abs(dir.y) < 0.99f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
  // For a nearly vertical direction `up` switches to x, as a cross product with y would be too
  // close to zero to normalise.
  Vec3 side = glm::normalize(glm::cross(up, dir));
  Vec3 up2 = glm::cross(dir, side);
  // Particles beyond maxParticles are dropped silently, not queued.
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    Particle p;
    Vec3 offset(0.f);
    if (shapeRadius > 0.f) {
      Vec3 r;
      // Draws points in a cube until one falls inside the unit sphere, which fills the sphere
      // evenly.
      do r = Vec3(Rand01(), Rand01(), Rand01()) * 2.f - Vec3(1.f);
      while (glm::dot(r, r) > 1.f);
      offset += r * shapeRadius;
    }
    offset += (Vec3(Rand01(), Rand01(), Rand01()) * 2.f - Vec3(1.f)) * boxExtents;
    // The square root spreads directions over the cone instead of bunching them at its axis: 25
    // degrees and a draw of 0.25 give 12.5.
    float ang = spreadAngle * Mathf::Deg2Rad * std::sqrt(Rand01());
    float turn = Rand01() * 2.f * Mathf::PI;
    Vec3 d = dir * std::cos(ang) + (side * std::cos(turn) + up2 * std::sin(turn)) * std::sin(ang);
    float speed = startSpeed * (1.f - speedJitter * Rand01());
    if (worldSpace) {
      p.position = Vec3(m * Vec4(offset, 1.f));
      // Only the rotation is applied, so the object's scale does not change the speed.
      p.velocity = rot * d * speed;
    } else {
      p.position = offset;
      p.velocity = d * speed;
    }
    // The floor keeps the divisions by lifetime valid.
    p.lifetime = std::max(0.01f, startLifetime * (1.f - lifetimeJitter * Rand01()));
    p.size = startSize;
    particles_.push_back(p);
  }
}

void ParticleSystem::Simulate(float dt) {
  if (dt < 0.f) dt = 0.f;
  // Age first, then emit, so a particle born this step is drawn at age 0.
  std::size_t n = 0;
  for (auto& p : particles_) {
    p.age += dt;
    if (p.age >= p.lifetime) continue;
    p.velocity += gravity * dt;
    if (drag > 0.f) p.velocity *= std::max(0.f, 1.f - drag * dt);
    p.position += p.velocity * dt;
    // Survivors move down in place; n never passes the particle being read.
    particles_[n++] = p;
  }
  particles_.resize(n);
  if (!playing_) return;
  playTime_ += dt;
  float emitTime = dt;
  if (!looping && playTime_ >= duration) {
    // Emits only for the part of the step before the end: duration 1, playTime_ 1.05 and dt 0.1
    // leave 0.05.
    emitTime = std::max(0.f, dt - (playTime_ - duration));
    playing_ = false;  // a one-shot ends its emission; live particles finish
  }
  // The fraction is carried over, so 20 per second at 60 fps gives one particle about every third
  // frame.
  emitCarry_ += emissionRate * emitTime;
  int count = static_cast<int>(emitCarry_);
  emitCarry_ -= static_cast<float>(count);
  if (count > 0) Emit(count);
}

void ParticleSystem::Update() { Simulate(Time::deltaTime); }

Color ParticleSystem::ColorAt(const Particle& p) const {
  if (colorRows.empty()) return Color(1, 1, 1, 1);
  const auto& row = colorRows[static_cast<std::size_t>(
      std::clamp(colorRow, 0, static_cast<int>(colorRows.size()) - 1))];
  if (row.empty()) return Color(1, 1, 1, 1);
  if (row.size() == 1) return row[0];
  float t = Mathf::Clamp01(p.age / p.lifetime) * static_cast<float>(row.size() - 1);
  // At the end of life t equals size - 1; the clamp keeps i + 1 inside the row and f becomes 1.
  std::size_t i = std::min(static_cast<std::size_t>(t), row.size() - 2);
  float f = t - static_cast<float>(i);
  const Color& a = row[i];
  const Color& b = row[i + 1];
  return Color(a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f,
               a.a + (b.a - a.a) * f);
}

}  // namespace vt
