/*
 * Moves the demo from one accumulated clock: scenery slides by speed times the frame time, while
 * the car's sway, the progress and the score are computed directly from the total time. The car
 * and interface pointers are optional and checked before use.
 */
#include "platform/render/DemoTrack.h"

#include <cmath>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/RectLayout.h"

namespace vt {

void DemoTrack::Update() {
  float dt = Time::deltaTime;
  time_ += dt;
  float move = speed * dt;
  float tubeLength = segmentLength * static_cast<float>(segments.size());
  for (GameObject* s : segments) {
    s->transform.localPosition.z -= move;
    // Adding the full length, rather than setting a fixed z, keeps the overshoot and so the even
    // spacing.
    if (s->transform.localPosition.z + segmentLength < tubeNearZ)
      s->transform.localPosition.z += tubeLength;
  }
  float trackLength = rowSpacing * static_cast<float>(rows.size());
  for (GameObject* r : rows) {
    r->transform.localPosition.z -= move;
    if (r->transform.localPosition.z < nearZ) r->transform.localPosition.z += trackLength;
  }
  if (car) {
    // Weave between lanes and lean into the turn.
    float x = 1.6f * std::sin(time_ * 1.3f);
    // The derivative of x, so the car is straight at the outer points and turns most, about 8
    // degrees, at the centre.
    float vx = 1.6f * 1.3f * std::cos(time_ * 1.3f);
    car->transform.localPosition.x = x;
    car->transform.SetLocalEulerAngles(Vec3(0.f, vx * 4.f, -vx * 3.f));
  }
  // Starts again from 0 after each songSeconds, while the score keeps climbing.
  float fill = std::fmod(time_ / songSeconds, 1.f);
  if (progressFill) progressFill->fillAmount = fill;
  if (progressCar) progressCar->transform().localPosition.x = progressTravel * (2.f * fill - 1.f);
  if (percent) percent->text = std::to_string(static_cast<int>(fill * 100.f)) + "%";
  if (score) score->text = "<sprite=1> " + std::to_string(static_cast<int>(time_ * 437.f));
}

}  // namespace vt
