// The warm-up queue: how many jobs a frame's budget lets run (never none, never one cut short,
// in order), and a job that throws costs only itself.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/EngineLog.h"
#include "platform/engine/WarmupQueue.h"

using namespace vt;

namespace {

// A clock that moves only when a job says it took time.
struct FakeTime {
  double now = 100.0;
  WarmupQueue::Clock clock() {
    return [this] { return now; };
  }
};

TEST(WarmupQueue, EachRunSpendsItsBudgetInOrderAndAlwaysRunsOne) {
  struct Case {
    const char* what;
    std::vector<double> costs;  // seconds each job takes
    double budget;
    std::vector<int> perRun;  // jobs run by successive calls, until the queue is empty
  };
  const Case cases[] = {
      {"cheap jobs share one frame", {0.001, 0.001, 0.001}, 0.006, {3}},
      {"the budget ends a frame after the job that crosses it",
       {0.002, 0.002, 0.002, 0.002},
       0.005,
       {3, 1}},
      {"a job longer than the budget runs alone", {0.020, 0.001, 0.001}, 0.006, {1, 2}},
      {"a zero budget still makes progress", {0.0, 0.0, 0.0}, 0.0, {1, 1, 1}},
      {"the budget is counted from the call, not from the first job's end",
       {0.004, 0.004, 0.004},
       0.006,
       {2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeTime t;
    WarmupQueue q(t.clock());
    std::vector<int> order;
    for (std::size_t i = 0; i < c.costs.size(); ++i)
      q.Add([&t, &order, i, cost = c.costs[i]] {
        order.push_back(static_cast<int>(i));
        t.now += cost;
      });
    std::vector<int> perRun;
    while (!q.empty()) {
      perRun.push_back(q.Run(c.budget));
      t.now += 1.0;  // the rest of the frame, and the frames between
      ASSERT_LT(perRun.size(), 20u) << "the queue does not drain";
    }
    EXPECT_EQ(perRun, c.perRun);
    std::vector<int> inOrder(c.costs.size());
    for (std::size_t i = 0; i < inOrder.size(); ++i) inOrder[i] = static_cast<int>(i);
    EXPECT_EQ(order, inOrder);
    EXPECT_EQ(q.Run(c.budget), 0) << "an empty queue does nothing";
  }
}

TEST(WarmupQueue, AThrowingJobIsDroppedWithALogLineAndTheRestGoOn) {
  std::vector<std::string> logged;
  auto saved = EngineLogSink();
  EngineLogSink() = [&logged](const std::string& line) { logged.push_back(line); };
  FakeTime t;
  WarmupQueue q(t.clock());
  int ran = 0;
  q.Add([] { throw std::runtime_error("no memory for the picture"); });
  q.Add([&ran] { ++ran; });
  EXPECT_EQ(q.Run(1.0), 2);
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(q.empty()) << "the failed job is not tried again";
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("no memory for the picture"), std::string::npos) << logged[0];
  EngineLogSink() = saved;
}

}  // namespace
