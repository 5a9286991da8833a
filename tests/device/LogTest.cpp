// The log buffer the automation `log` command drains.
#include <gtest/gtest.h>

#include <thread>

#include "platform/device/Log.h"

namespace {

// Checks the static log buffer: Drain hands over the lines and empties it. The fixture mutes the
// echo and drains once, so line counts start from zero.
class LogBuffer : public ::testing::Test {
 protected:
  void SetUp() override {
    vt::Log::SetEcho(false);
    vt::Log::Drain();
  }
  void TearDown() override { vt::Log::SetEcho(true); }
};

TEST_F(LogBuffer, DrainReturnsLinesSinceTheLastDrainInOrder) {
  vt::Log::Info("lstLevelOther: 4");
  vt::Log::Warn("second");
  vt::Log::Error("third");
  EXPECT_EQ(vt::Log::Drain(), (std::vector<std::string>{"lstLevelOther: 4", "second", "third"}));
  EXPECT_TRUE(vt::Log::Drain().empty());
  vt::Log::Info("Complete");
  EXPECT_EQ(vt::Log::Drain(), std::vector<std::string>{"Complete"});
}

TEST_F(LogBuffer, LinesFromManyThreadsAreAllKeptWhole) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 500; ++i)
        vt::Log::Info("thread " + std::to_string(t) + " line " + std::to_string(i));
    });
  }
  // All writers must finish before the single Drain, or the 4 x 500 = 2000 lines could be
  // incomplete.
  for (auto& th : threads) th.join();
  auto lines = vt::Log::Drain();
  ASSERT_EQ(lines.size(), 2000u);
  // Each thread's lines arrive in that thread's order.
  std::vector<int> next(4, 0);
  for (const auto& line : lines) {
    // "thread " is seven characters, so index 7 is the thread number, a single digit as t stays
    // below 4. A lost, torn or reordered line then differs from the one next[t] predicts.
    int t = line[7] - '0';
    EXPECT_EQ(line, "thread " + std::to_string(t) + " line " + std::to_string(next[t]));
    ++next[t];
  }
}

TEST_F(LogBuffer, AnUndrainedBufferKeepsOnlyTheNewestLines) {
  // Five lines too many push out "0" to "4", so the oldest one left is "5".
  for (size_t i = 0; i < vt::Log::kMaxBufferedLines + 5; ++i) vt::Log::Info(std::to_string(i));
  auto lines = vt::Log::Drain();
  ASSERT_EQ(lines.size(), vt::Log::kMaxBufferedLines);
  EXPECT_EQ(lines.front(), "5");
  EXPECT_EQ(lines.back(), std::to_string(vt::Log::kMaxBufferedLines + 4));
}

}  // namespace
