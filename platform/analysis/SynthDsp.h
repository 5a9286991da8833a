// SynthDsp: the small signal-processing pieces the song synthesizer is built from: a seeded
// random source (the only source of randomness, so a song is the same bytes on every run),
// band-limited oscillators (polyBLEP, so high notes do not alias into noise), a state-variable
// filter, and pitch conversion. Header-only; everything is plain arithmetic on floats.
#pragma once

#include <cmath>
#include <cstdint>

namespace vt::tools::dsp {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;

inline float MidiToHz(float midi) { return 440.0f * std::exp2((midi - 69.0f) / 12.0f); }

// xorshift64*: tiny, fast and fully determined by its seed.
class Rng {
 public:
  explicit Rng(uint64_t seed = 1)
      : s_(seed ? seed * 0x9E3779B97F4A7C15ull : 0x2545F4914F6CDD1Dull) {}
  uint32_t Next() {
    s_ ^= s_ >> 12;
    s_ ^= s_ << 25;
    s_ ^= s_ >> 27;
    return uint32_t((s_ * 0x2545F4914F6CDD1Dull) >> 32);
  }
  float Uniform() { return float(Next() >> 8) * (1.0f / 16777216.0f); }           // [0, 1)
  float Bipolar() { return Uniform() * 2.0f - 1.0f; }                             // [-1, 1)
  int Range(int lo, int hi) { return lo + int(Next() % uint32_t(hi - lo + 1)); }  // inclusive
  bool Chance(float p) { return Uniform() < p; }

 private:
  uint64_t s_;
};

inline float PolyBlep(float t, float dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}

// Phase-accumulating oscillator; phase in [0, 1).
struct Osc {
  float phase = 0;
  float Advance(float hz, float sr) {
    float dt = hz / sr;
    phase += dt;
    if (phase >= 1.0f) phase -= std::floor(phase);
    return dt;
  }
  float Saw(float hz, float sr) {
    float dt = Advance(hz, sr);
    return 2.0f * phase - 1.0f - PolyBlep(phase, dt);
  }
  float Square(float hz, float sr) {
    float dt = Advance(hz, sr);
    float p2 = phase + 0.5f;
    if (p2 >= 1.0f) p2 -= 1.0f;
    return (phase < 0.5f ? 1.0f : -1.0f) + PolyBlep(phase, dt) - PolyBlep(p2, dt);
  }
  float Sine(float hz, float sr) {
    Advance(hz, sr);
    return std::sin(kTwoPi * phase);
  }
  float Triangle(float hz, float sr) {
    Advance(hz, sr);
    return 4.0f * std::fabs(phase - 0.5f) - 1.0f;
  }
};

// Topology-preserving state-variable filter (stable under fast cutoff changes).
struct Svf {
  float ic1 = 0, ic2 = 0;
  float a1 = 0, a2 = 0, a3 = 0, k = 1;
  void Set(float hz, float q, float sr) {
    hz = std::fmin(std::fmax(hz, 20.0f), sr * 0.45f);
    float g = std::tan(kPi * hz / sr);
    k = 1.0f / q;
    a1 = 1.0f / (1.0f + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
  }
  // Returns the low-pass output; band and high are available through the references.
  float Process(float v0, float& band, float& high) {
    float v3 = v0 - ic2;
    float v1 = a1 * ic1 + a2 * v3;
    float v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2.0f * v1 - ic1;
    ic2 = 2.0f * v2 - ic2;
    band = v1;
    high = v0 - k * v1 - v2;
    return v2;
  }
  float Low(float v) {
    float b, h;
    return Process(v, b, h);
  }
  float Band(float v) {
    float b, h;
    Process(v, b, h);
    return b;
  }
  float High(float v) {
    float b, h;
    Process(v, b, h);
    return h;
  }
};

}  // namespace vt::tools::dsp
