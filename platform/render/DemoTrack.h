// DemoTrack: the demo scene's motion: tube segments and rows of balls and obstacles stream
// towards the camera and wrap round to the far end, the car sways from lane to lane, and the
// sample interface counts a score and fills its progress bar. Scaled time, so headless frames
// give the same picture every run. Needs: engine, widgets.
#pragma once

#include <vector>

#include "platform/engine/Component.h"

namespace vt {

class GameObject;
class Image;
class Label;
class RectLayout;

class DemoTrack : public Component {
 public:
  std::vector<GameObject*> segments;  // tube segments, all the same length
  std::vector<GameObject*> rows;      // node rows
  GameObject* car = nullptr;
  float speed = 24.f;  // units per second towards the camera
  float segmentLength = 4.f;
  float rowSpacing = 6.f;
  float nearZ = -8.f;      // a row behind this goes to the far end
  float tubeNearZ = -9.f;  // a segment ending behind this goes to the far end
  Image* progressFill = nullptr;
  RectLayout* progressCar = nullptr;
  float progressTravel = 0.f;  // x of the car icon at a full bar (it starts at -travel)
  Label* score = nullptr;
  Label* percent = nullptr;
  float songSeconds = 24.f;

  void Update() override;

 private:
  float time_ = 0.f;
};

}  // namespace vt
