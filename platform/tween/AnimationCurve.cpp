/*
 * Evaluates a piecewise cubic over keys held in time order. The constructor sorts them once,
 * AddKey inserts at the right place, and Evaluate relies on that order for its binary search.
 */
#include "platform/tween/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace vt {

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys)
    : AnimationCurve(std::vector<Keyframe>(keys)) {}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.f;
  return AnimationCurve({{t0, v0, 0.f, slope}, {t1, v1, slope, 0.f}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  return AnimationCurve({{t0, v0, 0.f, 0.f}, {t1, v1, 0.f, 0.f}});
}

void AnimationCurve::AddKey(const Keyframe& k) {
  // A key with an equal time goes after the existing ones, as in the constructor's stable sort;
  // the curve jumps there, and Evaluate at that time gives the later key's value.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), k.time,
                             [](float t, const Keyframe& key) { return t < key.time; });
  keys_.insert(it, k);
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0.f;
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  auto hi = std::upper_bound(keys_.begin(), keys_.end(), time,
                             [](float t, const Keyframe& key) { return t < key.time; });
  const Keyframe& b = *hi;
  const Keyframe& a = *(hi - 1);
  float dt = b.time - a.time;
  if (dt <= 0.f) return b.value;
  if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;  // stepped key
  float s = (time - a.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  // Tangents are slopes per unit of time while s runs 0..1, hence the factor dt. With flat keys
  // (0, 0) and (2, 10), time 0.5 gives s = 0.25, h01 = 0.15625 and the value 1.5625.
  float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace vt
