// Seedable random numbers for game code (`--seed N` makes runs repeatable).
#pragma once

#include <cstdint>
#include <random>

namespace vt {

class Random {
 public:
  static void InitState(std::uint32_t seed) { engine().seed(seed); }
  // Integer in [minInclusive, maxExclusive); returns min when the range is empty.
  static int Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(engine());
  }
  // Float in [min, max].
  static float Range(float min, float max) {
    if (max <= min) return min;
    return std::uniform_real_distribution<float>(min, max)(engine());
  }
  static float value() { return Range(0.f, 1.f); }

 private:
  static std::mt19937& engine() {
    static std::mt19937 e(12345u);
    return e;
  }
};

}  // namespace vt
