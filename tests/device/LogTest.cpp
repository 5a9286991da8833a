// The log buffer the automation `log` command drains.
#include <gtest/gtest.h>

#include <thread>

#include "platform/device/Log.h"

namespace {

class LogBuffer : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Log::Drain();
  }
  void TearDown() override { Log::SetEcho(true); }
};

TEST_F(LogBuffer, DrainReturnsLinesSinceTheLastDrainInOrder) {
  Log::Info("lstLevelOther: 4");
  Log::Warn("second");
  Log::Error("third");
  EXPECT_EQ(Log::Drain(), (std::vector<std::string>{"lstLevelOther: 4", "second", "third"}));
  EXPECT_TRUE(Log::Drain().empty());
  Log::Info("Complete");
  EXPECT_EQ(Log::Drain(), std::vector<std::string>{"Complete"});
}

TEST_F(LogBuffer, LinesFromManyThreadsAreAllKeptWhole) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 500; ++i)
        Log::Info("thread " + std::to_string(t) + " line " + std::to_string(i));
    });
  }
  for (auto& th : threads) th.join();
  auto lines = Log::Drain();
  ASSERT_EQ(lines.size(), 2000u);
  // Each thread's lines arrive in that thread's order.
  std::vector<int> next(4, 0);
  for (const auto& line : lines) {
    int t = line[7] - '0';
    EXPECT_EQ(line, "thread " + std::to_string(t) + " line " + std::to_string(next[t]));
    ++next[t];
  }
}

TEST_F(LogBuffer, AnUndrainedBufferKeepsOnlyTheNewestLines) {
  for (size_t i = 0; i < Log::kMaxBufferedLines + 5; ++i) Log::Info(std::to_string(i));
  auto lines = Log::Drain();
  ASSERT_EQ(lines.size(), Log::kMaxBufferedLines);
  EXPECT_EQ(lines.front(), "5");
  EXPECT_EQ(lines.back(), std::to_string(Log::kMaxBufferedLines + 4));
}

}  // namespace
