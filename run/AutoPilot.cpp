#include "run/AutoPilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <sstream>

#include "platform/device/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/services/Services.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/UiScreen.h"
#include "platform/widgets/UiSystem.h"
#include "run/GamePlayManager.h"
#include "run/InfoNode.h"
#include "run/PlayerController.h"
#include "run/SpawnNode.h"

using namespace vt;

namespace {

constexpr float kMoveCost = 0.02f;     // per unit moved: among equal plans, the calmer one
constexpr float kCentreCost = 0.004f;  // per unit off centre: room to go either way
constexpr float kCrashCost = 1000.f;
constexpr float kBallBite = 0.1f;  // how far the car must reach into a ball to count it
constexpr float kDefaultHalfWidth = 0.45f;
constexpr float kGuessedSpeed = 40.f;  // units per second, before the first measurement

// The score keeper's counters, read the way the result screens do. Written against the fields
// rather than an accessor so the bot keeps compiling while that class grows.
template <class G>
int ScoreOf(const G& g) {
  if constexpr (requires { g.iScore; })
    return static_cast<int>(g.iScore);
  else
    return 0;
}
template <class G>
int StarsOf(const G& g) {
  if constexpr (requires { g.iStar; })
    return static_cast<int>(g.iStar);
  else
    return 0;
}

bool Overlaps(float aMin, float aMax, float bMin, float bMax, float by = 0.f) {
  return std::min(aMax, bMax) - std::max(aMin, bMin) > by;
}

}  // namespace

AutoPilot::AutoPilot() {
  isOn = Services::autoplay;
  quitWhenDone =
      Services::autoplay && Services::headless && Services::playLevel >= 0 && !Services::scripted;
}

void AutoPilot::LateUpdate() {
  if (!isOn) return;
  const float dt = Time::deltaTime;
  PlayerController* pc = PlayerController::instance;
  if (!pc) return;
  MeasureSpeed(dt);

  if (pc->isStartPlay) {
    if (!racing_) {
      racing_ = true;
      racingTime_ = 0.f;
    }
    racingTime_ += dt;
    Steer(*pc, dt);
    return;
  }
  if (racing_) {
    // Steering went off: either the car crashed (it waits for a continue) or the track ended.
    racing_ = false;
    ReleaseFinger();
    Report(*pc, !pc->isDie);
    return;
  }
  PressStartButton(*pc);

  if (quitWhenDone && runsEnded == 0) {
    waitTime_ += Time::unscaledDeltaTime;
    if (waitTime_ > noRunTimeout) {
      std::printf("{\"autoplay\": {\"result\": \"no run\", \"waited\": %.0f}}\n", waitTime_);
      std::fflush(stdout);
      Services::fatalError = "no run started within " +
                             std::to_string(static_cast<int>(noRunTimeout)) + " s; giving up";
      // The app prints the reason as it exits.
      gameObject->engine().quitRequested = true;
    }
  }
}

void AutoPilot::MeasureSpeed(float dt) {
  SpawnNode* spawn = SpawnNode::instance;
  if (!spawn) return;
  const float z = spawn->transform().position().z;
  if (haveTrackZ_ && dt > 0.f) {
    const float v = (lastTrackZ_ - z) / dt;
    // A pause (crash) or a reset (z jumps back to 0) says nothing about the run's speed.
    if (v > 0.f && v < 1000.f) trackSpeed_ = v;
  }
  lastTrackZ_ = z;
  haveTrackZ_ = true;
}

void AutoPilot::PressStartButton(PlayerController& pc) {
  GameObject* b = pc.ButtonStart;
  Button* button = b && b->activeInHierarchy() ? UiSystem::ButtonOf(b) : nullptr;
  if (!button || !UiSystem::IsClickable(*button)) {
    buttonShownFor_ = 0.f;
    if (finger_ == Finger::OnButton) ReleaseFinger();
    return;
  }
  // A person sees the button first, then taps it.
  buttonShownFor_ += Time::unscaledDeltaTime;
  if (buttonShownFor_ < startDelay) return;
  if (finger_ == Finger::Steering) {
    ReleaseFinger();
    return;
  }
  if (finger_ == Finger::Up) {
    Vec2 centre;
    if (!UiSystem::ScreenCenter(b, centre)) return;
    fingerPx_ = centre;
    Input::QueuePointerDown(centre);
    finger_ = Finger::OnButton;
  } else {
    Input::QueuePointerUp();
    finger_ = Finger::Up;
    buttonShownFor_ = 0.f;
  }
}

void AutoPilot::ReleaseFinger() {
  if (finger_ != Finger::Up) Input::QueuePointerUp();
  finger_ = Finger::Up;
}

void AutoPilot::Steer(PlayerController& pc, float dt) {
  Camera* cam = pc.Cam;
  if (!cam) return;
  const float w = static_cast<float>(UiScreen::width());
  const float h = static_cast<float>(UiScreen::height());
  const float carX = pc.transform().position().x;

  if (finger_ != Finger::Steering) {
    if (finger_ == Finger::OnButton) {
      ReleaseFinger();
      return;
    }
    // The thumb goes down low on the screen, straight below the car.
    const Vec3 carOnScreen = cam->WorldToScreenPoint(pc.transform().position());
    fingerPx_ = Vec2(Mathf::Clamp(carOnScreen.x, 1.f, w - 1.f), pressHeight * h);
    const Vec3 p = cam->ScreenToWorldPoint(Vec3(fingerPx_.x, fingerPx_.y, pc.speedDrag));
    pressOffset_ = p.x - carX;
    Input::QueuePointerDown(fingerPx_);
    finger_ = Finger::Steering;
    return;
  }

  const float target = Mathf::Clamp(PlanTarget(), PlayerController::kMinX, PlayerController::kMaxX);
  const float step = fingerSpeed * dt;
  const float want = carX + Mathf::Clamp(target - carX, -step, step);
  // Where the finger has to be, seen through the camera as it stands now; the car reads the
  // finger through the same camera before the camera moves again.
  Vec3 goal = cam->ScreenToWorldPoint(Vec3(fingerPx_.x, fingerPx_.y, pc.speedDrag));
  goal.x = want + pressOffset_;
  const Vec3 s = cam->WorldToScreenPoint(goal);
  if (s.x < 0.f || s.x > w) {
    // The finger would leave the screen: lift it and take a new grip above the car.
    ReleaseFinger();
    return;
  }
  fingerPx_ = Vec2(s.x, s.y);
  Input::QueuePointerMove(fingerPx_);
}

float AutoPilot::PredictX(GameObject* ball, float x, float t) const {
  auto it = ballVelocity_.find(ball);
  if (it == ballVelocity_.end() || std::abs(it->second) < 0.1f || t <= 0.f) return x;
  // The sweeping ball goes back and forth between its rest and its far end at a steady speed.
  const float lo = InfoNode::kBall0Rest, hi = InfoNode::kBall0SweepEnd, span = hi - lo;
  float u = x - lo + it->second * t;
  const float period = 2.f * span;
  u = std::fmod(u, period);
  if (u < 0.f) u += period;
  return lo + (u <= span ? u : period - u);
}

void AutoPilot::GatherRows(PlayerController& pc, std::vector<Row>& rows) {
  rows.clear();
  SpawnNode* spawn = SpawnNode::instance;
  if (!spawn) return;
  Bounds car;
  if (pc.BoxColl) {
    car = pc.BoxColl->bounds();
  } else {
    car.center = pc.transform().position();
    car.extents = Vec3(kDefaultHalfWidth, 0.5f, 0.7f);
  }
  // Until the rows have been seen moving, a usual speed; the bot never looks at the chart.
  const float v = trackSpeed_ > 0.f ? trackSpeed_ : kGuessedSpeed;

  const float dt = Time::deltaTime;
  for (InfoNode* node : spawn->lstInfoNodePool) {
    if (!node || !node->gameObject->activeInHierarchy()) continue;
    Row row;
    row.tStart = std::numeric_limits<float>::infinity();
    row.tEnd = -std::numeric_limits<float>::infinity();
    auto add = [&](GameObject* o, bool obstacle) {
      if (!o || !o->activeInHierarchy()) return;
      Collider* c = o->GetComponent<Collider>();
      if (!c || !c->enabled()) return;
      const Bounds b = c->bounds();
      if (b.max().z < car.min().z) return;  // already behind the car
      const float gap = b.min().z - car.max().z;
      if (gap > horizon) return;
      const float t0 = gap / v;
      const float t1 = (b.max().z - car.min().z) / v;
      float cx = b.center.x;
      if (!obstacle) {
        auto last = lastBallX_.find(o);
        if (last != lastBallX_.end() && dt > 0.f)
          ballVelocity_[o] = Mathf::Clamp((cx - last->second) / dt, -5.f, 5.f);
        lastBallX_[o] = cx;
        cx = PredictX(o, cx, std::max(0.f, t0));
      }
      row.items.push_back({cx - b.extents.x, cx + b.extents.x, obstacle});
      row.tStart = std::min(row.tStart, t0);
      row.tEnd = std::max(row.tEnd, t1);
    };
    for (GameObject* ball : node->lstNodeTrue) add(ball, false);
    for (GameObject* obstacle : node->lstNodeFalse) add(obstacle, true);
    if (!row.items.empty()) rows.push_back(std::move(row));
  }
  std::sort(rows.begin(), rows.end(),
            [](const Row& a, const Row& b) { return a.tStart < b.tStart; });
}

float AutoPilot::PlanTarget() {
  PlayerController* pc = PlayerController::instance;
  if (!pc) return 0.f;
  const float carX = pc->transform().position().x;
  std::vector<Row> rows;
  GatherRows(*pc, rows);
  if (rows.empty()) return carX;
  const float half = pc->BoxColl ? pc->BoxColl->bounds().extents.x : kDefaultHalfWidth;

  // Candidate places: a grid across the steering range, and where the car is now (a row that
  // is touching the car already leaves no time to move).
  std::vector<float> xs;
  for (int i = 0; i <= 20; ++i)
    xs.push_back(PlayerController::kMinX + 0.25f * static_cast<float>(i));
  xs.push_back(carX);
  const std::size_t n = xs.size();

  auto worth = [&](const Row& row, float x) {
    float value = -kCentreCost * std::abs(x);
    for (const Item& it : row.items) {
      if (it.obstacle) {
        if (Overlaps(x - half - clearance, x + half + clearance, it.xMin, it.xMax))
          value -= kCrashCost;
      } else if (Overlaps(x - half, x + half, it.xMin, it.xMax, kBallBite)) {
        value += 1.f;
      }
    }
    return value;
  };

  // Best total over the rows ahead, row by row; the car can move between two rows only while
  // neither touches it, at the finger's speed.
  const float minusInf = -std::numeric_limits<float>::infinity();
  std::vector<std::vector<int>> from(rows.size(), std::vector<int>(n, -1));
  std::vector<float> best(n, minusInf), next(n);
  const float reach0 = fingerSpeed * std::max(0.f, rows[0].tStart) + 1e-3f;
  for (std::size_t c = 0; c < n; ++c) {
    const float moved = std::abs(xs[c] - carX);
    if (moved <= reach0) best[c] = worth(rows[0], xs[c]) - kMoveCost * moved;
  }
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const float reach = fingerSpeed * std::max(0.f, rows[r].tStart - rows[r - 1].tEnd) + 1e-3f;
    for (std::size_t c = 0; c < n; ++c) {
      float top = minusInf;
      int arg = -1;
      for (std::size_t p = 0; p < n; ++p) {
        if (best[p] == minusInf) continue;
        const float moved = std::abs(xs[c] - xs[p]);
        if (moved > reach) continue;
        const float v = best[p] - kMoveCost * moved;
        if (v > top) {
          top = v;
          arg = static_cast<int>(p);
        }
      }
      next[c] = arg < 0 ? minusInf : top + worth(rows[r], xs[c]);
      from[r][c] = arg;
    }
    best.swap(next);
  }
  int pick = -1;
  for (std::size_t c = 0; c < n; ++c)
    if (best[c] != minusInf && (pick < 0 || best[c] > best[pick])) pick = static_cast<int>(c);
  if (pick < 0) return carX;
  for (std::size_t r = rows.size() - 1; r > 0; --r) pick = from[r][pick];
  return xs[pick];
}

void AutoPilot::Report(PlayerController& pc, bool finished) {
  (void)pc;
  GamePlayManager* gm = GamePlayManager::instance;
  last.ended = true;
  last.finished = finished;
  last.score = gm ? ScoreOf(*gm) : 0;
  last.stars = gm ? StarsOf(*gm) : 0;
  last.seconds = racingTime_;
  ++runsEnded;
  std::ostringstream line;
  line << "{\"autoplay\": {\"level\": " << (gm ? gm->idLevel : -1) << ", \"result\": \""
       << (finished ? "finish" : "crash") << "\", \"score\": " << last.score
       << ", \"stars\": " << last.stars
       << ", \"seconds\": " << std::lround(racingTime_ * 10.f) / 10.0 << "}}";
  std::cout << line.str() << std::endl;
  vt::Log::Info("AutoPilot: " + line.str());
  if (quitWhenDone) gameObject->engine().quitRequested = true;
}
