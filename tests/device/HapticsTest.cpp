// The vibration switch's confirmation pulse: felt when output is on, not when it is off.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/device/Haptics.h"
#include "platform/device/Log.h"

namespace {

TEST(Haptics, PulsesOnlyWhileEnabledAndLogsEach) {
  vt::Log::SetEcho(false);
  vt::Haptics::Reset();
  vt::Log::Drain();
  EXPECT_TRUE(vt::Haptics::IsEnabled());

  vt::Haptics::SetEnabled(false);
  vt::Haptics::PlayRigidImpact();  // switched off: no pulse
  EXPECT_EQ(vt::Haptics::pulseCount(), 0);
  EXPECT_TRUE(vt::Log::Drain().empty());

  vt::Haptics::SetEnabled(true);
  vt::Haptics::PlayRigidImpact();
  vt::Haptics::PlayRigidImpact();
  EXPECT_EQ(vt::Haptics::pulseCount(), 2);
  auto lines = vt::Log::Drain();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Haptics: rigid impact"), 2);
  vt::Haptics::Reset();
  vt::Log::SetEcho(true);
}

}  // namespace
