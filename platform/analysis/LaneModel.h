// LaneModel: what each row type code puts across the tube, as the chart tools need it: which of
// the five ball slots (0 left .. 4 right, x = -2 .. +2) hold balls, where obstacles stand, and
// which slots the car can use to get past the row. The game's row builder is the authority on
// what is shown; this table mirrors it so the chart generator and the linter agree with it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace vt::tools {

class LaneModel {
 public:
  static constexpr int kSlots = 5;
  static constexpr float kSlotX[kSlots] = {-2.f, -1.f, 0.f, 1.f, 2.f};
  // An obstacle blocks every slot whose centre is within this distance of the obstacle's centre;
  // generous on purpose so a "free" slot is free for the whole car, not just its middle.
  static constexpr float kObstacleReach = 1.0f;

  static bool IsKnown(int code);    // in the row table (999 is the spawner's own, not a chart code)
  static bool IsScoring(int code);  // the row has balls
  static bool IsPane(int code) { return code == 0 || code == 1; }
  static bool HasObstacle(int code);
  static bool IsSweep(int code) { return code == 10; }

  static std::vector<int> BallSlots(int code);  // 10 reports slot 0, its rest position
  static std::vector<float> ObstacleX(int code);
  // Slots not within reach of an obstacle of the row; all five for rows without obstacles.
  static std::array<bool, kSlots> FreeSlots(int code);
  static bool HasFreeLane(int code);

  // The single-ball code for a slot (11..15), and the codes that light one slot pair.
  static int SingleBall(int slot) { return 11 + slot; }
  static std::vector<int> KnownCodes();
};

}  // namespace vt::tools
