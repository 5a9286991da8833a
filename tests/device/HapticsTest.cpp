// The vibration switch's confirmation pulse: felt when output is on, not when it is off.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/device/Haptics.h"
#include "platform/device/Log.h"

namespace {

TEST(Haptics, PulsesOnlyWhileEnabledAndLogsEach) {
  Log::SetEcho(false);
  Haptics::Reset();
  Log::Drain();
  EXPECT_TRUE(Haptics::IsEnabled());

  Haptics::SetEnabled(false);
  Haptics::PlayRigidImpact();  // switched off: no pulse
  EXPECT_EQ(Haptics::pulseCount(), 0);
  EXPECT_TRUE(Log::Drain().empty());

  Haptics::SetEnabled(true);
  Haptics::PlayRigidImpact();
  Haptics::PlayRigidImpact();
  EXPECT_EQ(Haptics::pulseCount(), 2);
  auto lines = Log::Drain();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Haptics: rigid impact"), 2);
  Haptics::Reset();
  Log::SetEcho(true);
}

}  // namespace
