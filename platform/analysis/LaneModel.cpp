// LaneModel: see LaneModel.h.
#include "platform/analysis/LaneModel.h"

#include <cmath>

namespace vt::tools {

namespace {
// Balls are slot indices, 0 to 4, while obstacles are x positions across the tube. An obstacle can
// therefore stand between slots or beyond the outer ones, as 2.5 does.
struct RowShape {
  int code;
  std::vector<int> balls;
  std::vector<float> obstacles;
};

// Built on the first call and not changed afterwards, so the pointers Find returns into it stay
// valid.
const std::vector<RowShape>& Table() {
  static const std::vector<RowShape> table = {
      {0, {}, {}},
      {1, {}, {}},
      {3, {1, 2, 3}, {}},
      {5, {0, 1, 2, 3, 4}, {}},
      {10, {0}, {}},
      {11, {0}, {}},
      {12, {1}, {}},
      {13, {2}, {}},
      {14, {3}, {}},
      {15, {4}, {}},
      {20, {0, 1}, {}},
      {21, {3, 4}, {}},
      {22, {0, 1}, {1.5f}},
      {23, {3, 4}, {-1.5f}},
      {-10, {}, {0.f}},
      {-11, {}, {2.5f}},
      {-12, {}, {-2.5f}},
      {-20, {}, {-2.5f, 2.5f}},
      {-21, {}, {-2.5f, 0.f}},
      {-22, {}, {0.f, 2.5f}},
  };
  return table;
}

const RowShape* Find(int code) {
  for (const RowShape& r : Table())
    if (r.code == code) return &r;
  return nullptr;
}
}  // namespace

bool LaneModel::IsKnown(int code) { return Find(code) != nullptr; }

bool LaneModel::IsScoring(int code) {
  const RowShape* r = Find(code);
  return r && !r->balls.empty();
}

bool LaneModel::HasObstacle(int code) {
  const RowShape* r = Find(code);
  return r && !r->obstacles.empty();
}

std::vector<int> LaneModel::BallSlots(int code) {
  const RowShape* r = Find(code);
  return r ? r->balls : std::vector<int>{};
}

std::vector<float> LaneModel::ObstacleX(int code) {
  const RowShape* r = Find(code);
  return r ? r->obstacles : std::vector<float>{};
}

// Starts with all slots free and clears those within kObstacleReach of an obstacle. Code -21 has
// obstacles at -2.5 and 0: the first blocks slot 0 (distance 0.5), the second slots 1, 2 and 3
// (distance 1 at most), leaving slot 4.
std::array<bool, LaneModel::kSlots> LaneModel::FreeSlots(int code) {
  std::array<bool, kSlots> free{};
  free.fill(true);
  for (float x : ObstacleX(code))
    for (int s = 0; s < kSlots; ++s)
      if (std::fabs(kSlotX[s] - x) <= kObstacleReach) free[s] = false;
  return free;
}

// An unknown code has no obstacles and so gives true; use IsKnown to tell it from a real open row.
bool LaneModel::HasFreeLane(int code) {
  for (bool f : FreeSlots(code))
    if (f) return true;
  return false;
}

std::vector<int> LaneModel::KnownCodes() {
  std::vector<int> out;
  for (const RowShape& r : Table()) out.push_back(r.code);
  return out;
}

}  // namespace vt::tools
