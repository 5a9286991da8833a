// Math types shared by the engine and the game: GLM vectors and quaternions, Euler angles in
// degrees (applied Z, then X, then Y, as the scene's data was authored), and the damped smoothing
// the camera rig relies on.
#pragma once

#define GLM_FORCE_SILENT_WARNINGS
#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace vt {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
  static constexpr Color RGB(unsigned hex, float a = 1.f) {
    return Color(((hex >> 16) & 0xff) / 255.f, ((hex >> 8) & 0xff) / 255.f, (hex & 0xff) / 255.f,
                 a);
  }
  bool operator==(const Color&) const = default;
};

namespace Mathf {
constexpr float PI = 3.14159265358979323846f;
constexpr float Deg2Rad = PI / 180.f;
constexpr float Rad2Deg = 180.f / PI;

inline float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
inline float Clamp01(float v) { return Clamp(v, 0.f, 1.f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

// Critically damped smoothing towards a target (the game-engine staple): `velocity` carries state
// between calls; smoothTime in seconds; maxSpeed unbounded by default.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = INFINITY);
}  // namespace Mathf

// Quaternion from Euler angles in degrees: rotation about Z first, then X, then Y.
Quat EulerToQuat(const Vec3& eulerDeg);
// Euler angles in degrees, each in [0, 360), inverse of EulerToQuat.
Vec3 QuatToEuler(const Quat& q);

}  // namespace vt
