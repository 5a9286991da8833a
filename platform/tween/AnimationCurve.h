// AnimationCurve: a curve of keyframes (time, value, in/out tangents) evaluated by cubic Hermite
// interpolation between neighbouring keys; before the first key and after the last one the curve
// holds the end value. Used as a custom ease (progress as a function of normalised time) and by
// any scene setting that is a curve.
#pragma once

#include <initializer_list>
#include <vector>

namespace vt {

struct Keyframe {
  float time = 0.f;
  float value = 0.f;
  float inTangent = 0.f;   // slope arriving at the key (value per unit time)
  float outTangent = 0.f;  // slope leaving the key
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  AnimationCurve(std::initializer_list<Keyframe> keys);
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // A straight line from (t0, v0) to (t1, v1).
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  // Flat tangents at both ends: a smooth S from (t0, v0) to (t1, v1).
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

  // Keys are kept sorted by time.
  void AddKey(const Keyframe& k);
  const std::vector<Keyframe>& keys() const { return keys_; }
  bool empty() const { return keys_.empty(); }

  // Value at `time`; 0 for a curve without keys.
  float Evaluate(float time) const;

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace vt
