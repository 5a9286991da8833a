/*
 * Implements damped smoothing and the conversion between Euler angles and quaternions, whose two
 * directions must keep the same axis order.
 */
#include "platform/engine/Math.h"

namespace vt {

float Mathf::SmoothDamp(float current, float target, float& velocity, float smoothTime,
                        float deltaTime, float maxSpeed) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.f / smoothTime;
  float x = omega * deltaTime;
  // Approximates e^-x without calling exp: x = 1 gives 1 / 2.715, about 0.368.
  float exp = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float originalTo = target;
  // Limiting the distance still to cover is what bounds the speed; target is then moved to match
  // the clamped distance.
  float maxChange = maxSpeed * smoothTime;
  change = Clamp(change, -maxChange, maxChange);
  target = current - change;
  float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * exp;
  float output = target + (change + temp) * exp;
  // Never overshoot the original target.
  if ((originalTo - current > 0.f) == (output > originalTo)) {
    output = originalTo;
    velocity = deltaTime > 0.f ? (output - originalTo) / deltaTime : 0.f;
  }
  return output;
}

Quat EulerToQuat(const Vec3& e) {
  Quat qx = glm::angleAxis(e.x * Mathf::Deg2Rad, Vec3(1, 0, 0));
  Quat qy = glm::angleAxis(e.y * Mathf::Deg2Rad, Vec3(0, 1, 0));
  Quat qz = glm::angleAxis(e.z * Mathf::Deg2Rad, Vec3(0, 0, 1));
  // The rightmost factor turns a vector first, hence Z, X, Y.
  return qy * qx * qz;
}

static float Wrap360(float a) {
  a = std::fmod(a, 360.f);
  if (a < 0.f) a += 360.f;
  // Values a rounding error below a full turn become 0; -90 becomes 270.
  if (a >= 359.9995f) a = 0.f;
  return a;
}

Vec3 QuatToEuler(const Quat& qIn) {
  Quat q = glm::normalize(qIn);
  // Rotation matrix of q = Ry * Rx * Rz; pick the angles out of its entries.
  glm::mat3 m = glm::mat3_cast(q);
  // m[col][row]
  float sinX = -m[2][1];
  // Rounding can push the entry slightly past 1, where asin returns NaN.
  sinX = Mathf::Clamp(sinX, -1.f, 1.f);
  float x = std::asin(sinX);
  float y, z;
  if (std::fabs(sinX) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold Z into Y.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.f;
  }
  return Vec3(Wrap360(x * Mathf::Rad2Deg), Wrap360(y * Mathf::Rad2Deg),
              Wrap360(z * Mathf::Rad2Deg));
}

}  // namespace vt
