/*
 * Counts and logs pulses while output is switched on. Switching it off keeps the count, which only
 * Reset sets back to zero.
 */
#include "platform/device/Haptics.h"

#include "platform/device/Log.h"

namespace vt {

namespace {
bool gEnabled = true;
int gPulses = 0;
}  // namespace

void Haptics::SetEnabled(bool enabled) { gEnabled = enabled; }
bool Haptics::IsEnabled() { return gEnabled; }

void Haptics::PlayRigidImpact() {
  if (!gEnabled) return;
  ++gPulses;
  Log::Info("Haptics: rigid impact");
}

int Haptics::pulseCount() { return gPulses; }

void Haptics::Reset() {
  gEnabled = true;
  gPulses = 0;
}

}  // namespace vt
